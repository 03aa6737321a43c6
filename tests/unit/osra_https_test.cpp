// geturl and ageturl against a real TLS peer: a loopback server in this
// process with certificates made here, trusted only through SSL_CERT_FILE and
// SSL_CERT_DIR, so the fetch uses the system-roots path unchanged and no test
// needs the internet.
#include "osra/https.h"
#include "osra/interpreter.h"
#include "platform/netz.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using Schluessel = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Zertifikat = std::unique_ptr<X509, decltype(&X509_free)>;

Schluessel neuer_schluessel() {
    return Schluessel(EVP_EC_gen("P-256"), &EVP_PKEY_free);
}

void erweiterung(X509* x, X509* aussteller, int nid, const char* wert) {
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, aussteller, x, nullptr, nullptr, 0);
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, wert);
    ASSERT_NE(e, nullptr) << wert;
    X509_add_ext(x, e, -1);
    X509_EXTENSION_free(e);
}

// A certificate for key: a CA when san is null, else a server certificate
// for the names in san. Signed by the aussteller pair, or by itself.
Zertifikat zertifikat(EVP_PKEY* key, const char* cn, const char* san, X509* aussteller,
                      EVP_PKEY* aussteller_key, long von_s = -3600, long bis_s = 86400) {
    static long seriennummer = 1;
    Zertifikat z(X509_new(), &X509_free);
    X509* x = z.get();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), seriennummer++);
    X509_gmtime_adj(X509_getm_notBefore(x), von_s);
    X509_gmtime_adj(X509_getm_notAfter(x), bis_s);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn),
                               -1, -1, 0);
    X509_set_issuer_name(x, aussteller ? X509_get_subject_name(aussteller) : name);
    X509* signierer = aussteller ? aussteller : x;
    if (!san) {
        erweiterung(x, signierer, NID_basic_constraints, "critical,CA:TRUE");
        erweiterung(x, signierer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        erweiterung(x, signierer, NID_basic_constraints, "CA:FALSE");
        erweiterung(x, signierer, NID_ext_key_usage, "serverAuth");
        erweiterung(x, signierer, NID_subject_alt_name, san);
    }
    X509_sign(x, aussteller_key ? aussteller_key : key, EVP_sha256());
    return z;
}

// The certificates of all tests, and the trust set up once for the process.
struct Zertifikate {
    TempDir dir;
    Schluessel ca_key = neuer_schluessel();
    Zertifikat ca = zertifikat(ca_key.get(), "Vumo Test CA", nullptr, nullptr, nullptr);
    Schluessel fremd_ca_key = neuer_schluessel();
    Zertifikat fremd_ca = zertifikat(fremd_ca_key.get(), "Fremde CA", nullptr, nullptr, nullptr);
    Schluessel key = neuer_schluessel();
    Zertifikat gueltig =
        zertifikat(key.get(), "localhost", "DNS:localhost,IP:127.0.0.1", ca.get(), ca_key.get());
    Zertifikat nur_name =
        zertifikat(key.get(), "localhost", "DNS:localhost", ca.get(), ca_key.get());
    Zertifikat anderer_name =
        zertifikat(key.get(), "other", "DNS:other.invalid", ca.get(), ca_key.get());
    Zertifikat abgelaufen = zertifikat(key.get(), "localhost", "DNS:localhost", ca.get(),
                                       ca_key.get(), -86400 * 10, -86400);
    Zertifikat selbst = zertifikat(key.get(), "localhost", "DNS:localhost", nullptr, nullptr);
    Zertifikat fremd =
        zertifikat(key.get(), "localhost", "DNS:localhost", fremd_ca.get(), fremd_ca_key.get());
    Zertifikat wildcard =
        zertifikat(key.get(), "wild", "DNS:*.example.test", ca.get(), ca_key.get());
    Zertifikat teil_wildcard =
        zertifikat(key.get(), "teilwild", "DNS:f*.example.test", ca.get(), ca_key.get());

    Zertifikate() {
        const std::string datei = dir.path() + "/ca.pem";
        FILE* f = std::fopen(datei.c_str(), "w");
        PEM_write_X509(f, ca.get());
        std::fclose(f);
        std::filesystem::create_directory(dir.path() + "/leer");
        setenv("SSL_CERT_FILE", datei.c_str(), 1);
        setenv("SSL_CERT_DIR", (dir.path() + "/leer").c_str(), 1);
    }
};

Zertifikate& zertifikate() {
    static Zertifikate z;
    return z;
}

using Kontext = std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)>;

Kontext server_kontext(X509* cert) {
    Kontext k(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free);
    SSL_CTX_use_certificate(k.get(), cert);
    SSL_CTX_use_PrivateKey(k.get(), zertifikate().key.get());
    return k;
}

enum class Art {
    antwort,            // reads the request, sends the reply, closes
    ohne_close_notify,  // the same, but closes without close_notify
    schweigt,           // accepts the TCP connection and never says a word
    schweigt_nach_tls,  // completes the handshake, reads the request, says nothing
    bricht_ab_nach_tls, // completes the handshake, reads nothing, closes and resets
};

// One TLS server on 127.0.0.1, port 443 where this process may bind it,
// else a free port handed to the fetch. It serves connections one after
// the other in its own thread and records what each client sent.
class TlsServer {
public:
    TlsServer(X509* cert, std::string antwort, Art art = Art::antwort)
        : kontext(server_kontext(cert)), antwort(std::move(antwort)), art(art) {
        lfd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int ja = 1;
        ::setsockopt(lfd, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
        if (!binden(443) && !binden(0)) ADD_FAILURE() << "bind";
        sockaddr_in a{};
        socklen_t l = sizeof a;
        ::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &l);
        port = ntohs(a.sin_port);
        ::listen(lfd, 16);
        https_test_port(port);
        faden = std::thread([this] { laufen(); });
    }
    ~TlsServer() {
        halt = true;
        faden.join();
        ::close(lfd);
        https_test_port(0);
    }

    std::string anfragen() {
        std::lock_guard<std::mutex> g(m);
        return anfrage;
    }
    std::string sni_namen() {
        std::lock_guard<std::mutex> g(m);
        return sni;
    }
    int verbindungen() const { return angenommen; }
    int handshakes() const { return tls_fertig; }
    // Until the server has closed its side of n connections.
    void warte_auf_ende(int n) {
        for (int i = 0; i < 500 && beendet < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    uint16_t port = 0;

private:
    bool binden(uint16_t p) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(p);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }

    // Waits for data on fd until the test ends; false when the client left.
    bool warten(int fd) {
        while (!halt) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0) return true;
        }
        return false;
    }

    void laufen() {
        // The client may hang up on a reply it no longer wants.
        SigpipeSperre sperre;
        while (!halt) {
            pollfd p{lfd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(lfd, nullptr, nullptr);
            if (fd < 0) continue;
            ++angenommen;
            bedienen(fd);
            ::close(fd);
            ++beendet;
        }
    }

    void bedienen(int fd) {
        if (art == Art::schweigt) {
            char puffer[4096];
            while (warten(fd) && ::recv(fd, puffer, sizeof puffer, 0) > 0) {
            }
            return;
        }
        SSL* s = SSL_new(kontext.get());
        SSL_set_fd(s, fd);
        if (SSL_accept(s) == 1) {
            ++tls_fertig;
            const char* name = SSL_get_servername(s, TLSEXT_NAMETYPE_host_name);
            {
                std::lock_guard<std::mutex> g(m);
                sni = name ? name : "";
            }
            if (art == Art::bricht_ab_nach_tls) {
                // Let the client fill the buffers, end our side, then reset
                // while its writes are still under way.
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ::shutdown(fd, SHUT_WR);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                linger l{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            } else {
                anfrage_lesen(s, fd);
                if (art == Art::schweigt_nach_tls) {
                    char c;
                    while (warten(fd) && SSL_read(s, &c, 1) > 0) {
                    }
                } else {
                    size_t gesendet = 0;
                    while (gesendet < antwort.size()) {
                        const int n = SSL_write(s, antwort.data() + gesendet,
                                                static_cast<int>(antwort.size() - gesendet));
                        if (n <= 0) break;
                        gesendet += static_cast<size_t>(n);
                    }
                    if (art == Art::antwort) SSL_shutdown(s);
                }
            }
        }
        SSL_free(s);
        ERR_clear_error();
    }

    void anfrage_lesen(SSL* s, int fd) {
        std::string gelesen;
        char puffer[4096];
        while (gelesen.find("\r\n\r\n") == std::string::npos && warten(fd)) {
            const int n = SSL_read(s, puffer, sizeof puffer);
            if (n <= 0) break;
            gelesen.append(puffer, static_cast<size_t>(n));
        }
        std::lock_guard<std::mutex> g(m);
        anfrage += gelesen;
    }

    Kontext kontext;
    std::string antwort;
    Art art;
    int lfd = -1;
    std::atomic<bool> halt{false};
    std::atomic<int> angenommen{0};
    std::atomic<int> beendet{0};
    std::atomic<int> tls_fertig{0};
    std::thread faden;
    std::mutex m;
    std::string anfrage, sni;
};

struct Lauf {
    ToolResult r;
    std::string stdout_text;
};

Lauf lauf(const std::string& programm, const ToolInput& ein = ToolInput::none()) {
    Lauf l;
    testing::internal::CaptureStdout();
    l.r = run_tool([](Parameter& p) { return Interpreter().run(p); }, programm, ein, false);
    l.stdout_text = testing::internal::GetCapturedStdout();
    return l;
}

const std::string antwort_200 =
    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nerste zeile\r\nzweite\r\n";
const std::string antwort_404 = "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nweg";

class Https : public ::testing::Test {
protected:
    void SetUp() override {
        zertifikate();
        https_test_zeitlimits(2000, 2000);
    }
    void TearDown() override { https_test_zeitlimits(0, 0); }
};

TEST_F(Https, RequestBytesAndSniFollowTheUrl) {
    struct {
        const char* url;
        const char* anfrage;
        const char* sni;
        const char* stdout_text;
    } faelle[] = {
        {"localhost/a/b?c=1",
         "GET /a/b?c=1 HTTP/1.1\r\nHost: localhost\r\nconnection: close\r\n\r\n", "localhost",
         "host: localhost\nsite: a/b?c=1\n"},
        {"localhost", "GET / HTTP/1.1\r\nHost: localhost\r\nconnection: close\r\n\r\n", "localhost",
         "host: localhost\nsite: \n"},
        // An address is checked against the certificate's IP entry and not
        // sent as a server name.
        {"127.0.0.1/x", "GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\nconnection: close\r\n\r\n", "",
         "host: 127.0.0.1\nsite: x\n"},
    };
    for (auto& f : faelle) {
        TlsServer server(zertifikate().gueltig.get(), antwort_200);
        Lauf l = lauf(std::string("$ = geturl '") + f.url + "';");
        EXPECT_EQ(l.r.status, 0) << f.url << l.r.protokoll;
        EXPECT_EQ(l.r.ausgabe, antwort_200) << f.url;
        EXPECT_EQ(l.r.protokoll, "") << f.url;
        EXPECT_EQ(server.anfragen(), f.anfrage) << f.url;
        EXPECT_EQ(server.sni_namen(), f.sni) << f.url;
        EXPECT_EQ(l.stdout_text, f.stdout_text) << f.url;
    }
}

// Any status is a reply; with a target the variable gets it and the value
// is 0; a peer that skips close_notify still ends the reply normally.
TEST_F(Https, RepliesOfAnyStatusAreDelivered) {
    struct {
        std::string antwort;
        Art art;
    } faelle[] = {{antwort_200, Art::antwort},
                  {antwort_404, Art::antwort},
                  {antwort_404, Art::ohne_close_notify}};
    for (auto& f : faelle) {
        TlsServer server(zertifikate().gueltig.get(), f.antwort, f.art);
        Lauf l = lauf("r = t geturl 'localhost/seite'; $ = r + '|' + t;");
        EXPECT_EQ(l.r.status, 0) << l.r.protokoll;
        EXPECT_EQ(l.r.ausgabe, "0|" + f.antwort);
    }
}

TEST_F(Https, AgeturlCutsTheReplyIntoLines) {
    struct {
        std::string antwort;
        std::string ausgabe;
    } faelle[] = {
        {antwort_200, "5 [HTTP/1.1 200 OK] [Content-Type: text/plain] [] [erste zeile] [zweite]"},
        {"HTTP/1.1 200 OK\r\n\r\na\rb\n\nletzte", "5 [HTTP/1.1 200 OK] [] [a\rb] [] [letzte]"},
    };
    for (auto& f : faelle) {
        TlsServer server(zertifikate().gueltig.get(), f.antwort);
        Lauf l = lauf("v = 7; n = v ageturl 'localhost'; $ = n + ' [' + v[0] + '] [' + v[1] + "
                      "'] [' + v[2] + '] [' + v[3] + '] [' + v[4] + ']';");
        EXPECT_EQ(l.r.status, 0) << l.r.protokoll;
        EXPECT_EQ(l.r.ausgabe, f.ausgabe);
        EXPECT_EQ(server.anfragen(),
                  "GET / HTTP/1.1\r\nHost: localhost\r\nconnection: close\r\n\r\n");
    }
}

// A certificate that names another host or not this address, expired,
// self-signed or from a CA the system does not trust ends the handshake
// before it completes: nothing is requested.
TEST_F(Https, UntrustedPeersAreRefused) {
    Zertifikate& z = zertifikate();
    struct {
        X509* cert;
        const char* host;
    } faelle[] = {{z.anderer_name.get(), "localhost"},
                  {z.nur_name.get(), "127.0.0.1"},
                  {z.abgelaufen.get(), "localhost"},
                  {z.selbst.get(), "localhost"},
                  {z.fremd.get(), "localhost"}};
    for (auto& f : faelle) {
        char name[256];
        X509_NAME_oneline(X509_get_issuer_name(f.cert), name, sizeof name);
        TlsServer server(f.cert, antwort_200);
        Lauf l = lauf(std::string("$ = geturl '") + f.host + "/geheim';");
        EXPECT_EQ(l.r.status, 1) << name;
        EXPECT_EQ(l.r.ausgabe, "") << name;
        EXPECT_EQ(l.r.protokoll, std::string("src/osra5396 geturl fehler'") + f.host +
                                     "/geheim'\n"
                                     "src/osra702 fehler bei wert\n"
                                     "src/osra1991 zuweisungslieferant fehler\n"
                                     "src/osra702 fehler bei wert\n"
                                     "src/osra533 fehler\n"
                                     "src/osra362 fehler\n")
            << name;
        EXPECT_EQ(l.stdout_text,
                  std::string("host: ") + f.host + "\nsite: geheim\nError SSL_connect(ssl)\n")
            << name;
        server.warte_auf_ende(1);
        EXPECT_EQ(server.handshakes(), 0) << name;
        EXPECT_EQ(server.anfragen(), "") << name;
    }
}

TEST_F(Https, FailedFetchLeavesTargetEmptyAndNamesTheWord) {
    TlsServer server(zertifikate().selbst.get(), antwort_200);
    Lauf l = lauf("t = 'alt'; t geturl 'localhost';");
    EXPECT_EQ(l.r.status, 1);
    EXPECT_EQ(l.r.protokoll.rfind("src/osra5387 geturl fehler 'localhost'\n", 0), 0u)
        << l.r.protokoll;
    l = lauf("n = v ageturl 'localhost';");
    EXPECT_EQ(l.r.status, 1);
    EXPECT_EQ(l.r.protokoll.rfind("src/osra5454 geturl fehler\n", 0), 0u) << l.r.protokoll;
}

// A server that never answers must not hold the program (and the window).
TEST_F(Https, SilentServerTimesOut) {
    https_test_zeitlimits(300, 300);
    for (Art art : {Art::schweigt, Art::schweigt_nach_tls}) {
        TlsServer server(zertifikate().gueltig.get(), antwort_200, art);
        Lauf l = lauf("$ = geturl 'localhost';");
        EXPECT_EQ(l.r.status, 1);
        EXPECT_EQ(l.r.protokoll.rfind("Error bei connecting to server\n"
                                      "src/osra5396 geturl fehler'localhost'\n",
                                      0),
                  0u)
            << l.r.protokoll;
        EXPECT_EQ(server.verbindungen(), 1);
    }
}

// A listener whose queue is full lets a connect hang without an answer.
TEST_F(Https, ConnectTimesOut) {
    https_test_zeitlimits(300, 300);
    const int lfd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(lfd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(lfd, reinterpret_cast<sockaddr*>(&a), &len);
    ::listen(lfd, 0);
    std::vector<int> fuellung;
    for (int i = 0; i < 8; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fuellung.push_back(c);
    }
    https_test_port(ntohs(a.sin_port));
    Lauf l = lauf("$ = geturl '127.0.0.1';");
    https_test_port(0);
    for (int c : fuellung) ::close(c);
    ::close(lfd);
    EXPECT_EQ(l.r.status, 1);
    EXPECT_EQ(l.r.protokoll.rfind("Error bei connecting to server\n", 0), 0u) << l.r.protokoll;
}

TEST_F(Https, ReplyIsCutAtTheLimit) {
    const std::string kopf = "HTTP/1.1 200 OK\r\n\r\n";
    struct {
        size_t laenge;
        bool notiz;
    } faelle[] = {{999999, false}, {1000000, false}, {1500000, true}};
    for (auto& f : faelle) {
        const std::string antwort = kopf + std::string(f.laenge - kopf.size(), 'x');
        TlsServer server(zertifikate().gueltig.get(), antwort);
        Lauf l = lauf("$ = geturl 'localhost';");
        EXPECT_EQ(l.r.status, 0) << f.laenge;
        EXPECT_EQ(l.r.ausgabe.size(), std::min<size_t>(f.laenge, 1000000)) << f.laenge;
        EXPECT_EQ(l.r.ausgabe, antwort.substr(0, 1000000)) << f.laenge;
        EXPECT_EQ(l.r.protokoll,
                  f.notiz ? "Antwort ueber 1000000 Bytes, der Rest wird verworfen\n" : "")
            << f.laenge;
    }
}

// Input data must never end the request line early or add header lines.
TEST_F(Https, UrlWithBlankOrControlByteIsRefusedBeforeConnecting) {
    struct {
        const char* literal;
        const char* meldung;
    } faelle[] = {
        {"localhost/a\\nHost: evil", "error bei url: unzulaessiges zeichen 0x0a an stelle 11\n"},
        {"localhost/a\\r\\n\\r\\nGET /b",
         "error bei url: unzulaessiges zeichen 0x0d an stelle 11\n"},
        {"localhost/a b", "error bei url: unzulaessiges zeichen 0x20 an stelle 11\n"},
        {"localhost/\\t", "error bei url: unzulaessiges zeichen 0x09 an stelle 10\n"},
        {"local\\x7fhost", "error bei url: unzulaessiges zeichen 0x7f an stelle 5\n"},
        {"localhost/\\x00", "error bei url: unzulaessiges zeichen 0x00 an stelle 10\n"},
    };
    TlsServer server(zertifikate().gueltig.get(), antwort_200);
    for (auto& f : faelle) {
        Lauf l = lauf(std::string("$ = geturl '") + f.literal + "';");
        EXPECT_EQ(l.r.status, 1) << f.literal;
        EXPECT_EQ(l.r.protokoll.rfind(std::string(f.meldung) + "src/osra5396 geturl fehler'", 0),
                  0u)
            << f.literal << l.r.protokoll;
    }
    EXPECT_EQ(server.verbindungen(), 0);
}

// A scheme in front makes "https:" the host, which does not resolve.
TEST_F(Https, SchemePrefixBecomesTheHost) {
    TlsServer server(zertifikate().gueltig.get(), antwort_200);
    Lauf l = lauf("$ = geturl 'https://localhost/x';");
    EXPECT_EQ(l.r.status, 1);
    EXPECT_EQ(l.r.protokoll.rfind("error bei gethostbyname: https:\n"
                                  "src/osra5396 geturl fehler'https://localhost/x'\n",
                                  0),
              0u)
        << l.r.protokoll;
    EXPECT_EQ(l.stdout_text, "host: https:\nsite: /localhost/x\n");
    EXPECT_EQ(server.verbindungen(), 0);
}

// A peer that drops the connection while the request is still being
// written must give an error, not end the program by SIGPIPE.
TEST_F(Https, PeerResetDuringRequestDoesNotKillTheProgram) {
    https_test_zeitlimits(5000, 5000);
    TlsServer server(zertifikate().gueltig.get(), antwort_200, Art::bricht_ab_nach_tls);
    const std::string lang(16 * 1024 * 1024, 'a');
    Lauf l = lauf("u = '" + lang + "'; $ = geturl ('localhost/' + u);");
    EXPECT_EQ(l.r.status, 1);
    EXPECT_EQ(l.r.protokoll.rfind("Error bei connecting to server\n", 0), 0u) << l.r.protokoll;
}

size_t offene_deskriptoren() {
    size_t n = 0;
    for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        (void)e;
        ++n;
    }
    return n;
}

// Fetching once per input line keeps no socket; neither do refused fetches,
// which end their run.
TEST_F(Https, RepeatedFetchesKeepNoDescriptor) {
    std::string zeilen;
    for (int i = 0; i < 12; ++i) zeilen += "z\n";
    {
        TlsServer server(zertifikate().gueltig.get(), antwort_200);
        lauf("t = geturl 'localhost';", ToolInput::file("z\n"));
        server.warte_auf_ende(1);
        const size_t vorher = offene_deskriptoren();
        Lauf l = lauf("t = geturl 'localhost';", ToolInput::file(zeilen));
        EXPECT_EQ(l.r.protokoll, "12 Zeilen bearbeitet\n");
        server.warte_auf_ende(13);
        EXPECT_EQ(offene_deskriptoren(), vorher);
        EXPECT_EQ(server.verbindungen(), 13);
    }
    TlsServer server(zertifikate().selbst.get(), antwort_200);
    lauf("t = geturl 'localhost';");
    server.warte_auf_ende(1);
    const size_t vorher = offene_deskriptoren();
    for (int i = 0; i < 12; ++i) EXPECT_EQ(lauf("t = geturl 'localhost';").r.status, 1);
    server.warte_auf_ende(13);
    EXPECT_EQ(offene_deskriptoren(), vorher);
    EXPECT_EQ(server.verbindungen(), 13);
}

TEST(HttpsOperanden, MissingOrWrongOperandsAreReported) {
    struct {
        const char* programm;
        const char* erste_meldung;
    } faelle[] = {
        {"$ = geturl;", "src/osra5377 geturl benoetigt 1 rechtes textargument !!!\n"},
        {"$ = geturl 5;", "src/osra5380 geturl fehler\n"},
        {"$ = geturl unbekannt;", "src/osra614 var 'unbekannt' hat ungueltigen typ0\n"
                                  "src/osra5378\n"},
        {"n = ageturl 'localhost';", "src/osra5446 operanden fehlen bei ageturl \n"},
        {"n = v ageturl;", "src/osra5446 operanden fehlen bei ageturl \n"},
        {"n = v ageturl 3;", "src/osra5451 operanden fehlen bei ageturl \n"},
        {"n = v ageturl unbekannt;", "src/osra614 var 'unbekannt' hat ungueltigen typ0\n"
                                     "src/osra5449 operanden fehlen bei ageturl \n"},
        {"n = 3 geturl 'x';", "src/osra5385 geturl links keine variable\n"},
    };
    for (auto& f : faelle) {
        Lauf l = lauf(f.programm);
        EXPECT_EQ(l.r.status, 1) << f.programm;
        EXPECT_EQ(l.r.protokoll.rfind(f.erste_meldung, 0), 0u) << f.programm << l.r.protokoll;
    }
}

// The handshake of client against a server with cert, in memory; true
// when it completed.
bool handshake(SSL* client, X509* cert) {
    Kontext sk = server_kontext(cert);
    SSL* server = SSL_new(sk.get());
    BIO *c_bio, *s_bio;
    BIO_new_bio_pair(&c_bio, 0, &s_bio, 0);
    SSL_set_bio(client, c_bio, c_bio);
    SSL_set_bio(server, s_bio, s_bio);
    int rc = -1, rs = -1;
    for (int i = 0; i < 20 && (rc != 1 || rs != 1); ++i) {
        if (rc != 1) rc = SSL_connect(client);
        if (rs != 1) rs = SSL_accept(server);
        if (rc <= 0 && SSL_get_error(client, rc) == SSL_ERROR_SSL) break;
    }
    SSL_free(server);
    ERR_clear_error();
    return rc == 1;
}

// A client set up by the fetch against a peer in memory: wildcards cover a
// whole left-most label only, so f*.example.test never matches; an address
// must be the certificate's own.
TEST(HttpsTls, OnlyWholeLabelWildcardsAndExactAddressesMatch) {
    Zertifikate& z = zertifikate();
    struct {
        X509* cert;
        const char* host;
        bool gut;
    } faelle[] = {
        {z.wildcard.get(), "foo.example.test", true},
        {z.teil_wildcard.get(), "foo.example.test", false},
        {z.wildcard.get(), "a.foo.example.test", false},
        {z.gueltig.get(), "127.0.0.1", true},
        {z.gueltig.get(), "127.0.0.2", false},
    };
    for (auto& f : faelle) {
        TlsKontext kontext = tls_kontext();
        ASSERT_TRUE(kontext);
        TlsVerbindung client = tls_verbindung(kontext.get(), f.host);
        ASSERT_TRUE(client);
        EXPECT_EQ(handshake(client.get(), f.cert) && tls_peer_geprueft(client.get()), f.gut)
            << f.host;
    }
}

// The check after the handshake holds on its own, even for a connection
// whose handshake let an unverified peer through.
TEST(HttpsTls, PeerCheckNeedsAVerifiedCertificate) {
    Zertifikate& z = zertifikate();
    for (X509* cert : {z.gueltig.get(), z.selbst.get()}) {
        TlsKontext kontext = tls_kontext();
        TlsVerbindung client = tls_verbindung(kontext.get(), "localhost");
        SSL_set_verify(client.get(), SSL_VERIFY_NONE, nullptr);
        ASSERT_TRUE(handshake(client.get(), cert));
        EXPECT_EQ(tls_peer_geprueft(client.get()), cert == z.gueltig.get());
    }
}

// The guard turns a write into a dropped connection into an error and
// leaves neither a blocked mask nor a pending signal behind.
TEST(HttpsSigpipe, GuardSwallowsOnlyItsOwnSignal) {
    int paar[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, paar), 0);
    ::close(paar[1]);
    {
        SigpipeSperre sperre;
        EXPECT_EQ(::write(paar[0], "x", 1), -1);
    }
    ::close(paar[0]);
    sigset_t maske, wartend;
    pthread_sigmask(SIG_BLOCK, nullptr, &maske);
    sigpending(&wartend);
    EXPECT_FALSE(sigismember(&maske, SIGPIPE));
    EXPECT_FALSE(sigismember(&wartend, SIGPIPE));
}

} // namespace
