// geturl and ageturl against a real TLS peer: a loopback server in this
// process with certificates made here, trusted only through SSL_CERT_FILE and
// SSL_CERT_DIR, so the fetch uses the system-roots path unchanged and no test
// needs the internet. The process runs under a permissive OpenSSL
// configuration, so that every refusal seen here is the fetch's own.
#include "gebietsschemata.h"
#include "osra/https.h"
#include "osra/ausfuehren.h"
#include "platform/netz.h"
#include "platform/tls.h"
#include "tool_fixture.h"

#include <gtest/gtest.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <csignal>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Old protocols, short keys and SHA-1 as an upstream build allows them
// (security level 0, TLS 1.0 up); set before OpenSSL reads its configuration
// for the first time, which is on first use in this process.
struct ErlaubendeKonfiguration {
    std::string datei;
    bool gut = false;
    ErlaubendeKonfiguration() {
        char muster[] = "/tmp/vumo_openssl_XXXXXX";
        const int fd = ::mkstemp(muster);
        if (fd < 0) return;
        datei = muster;
        const std::string text = "openssl_conf = vumo_test\n"
                                 "[vumo_test]\n"
                                 "ssl_conf = vumo_ssl\n"
                                 "[vumo_ssl]\n"
                                 "system_default = vumo_standard\n"
                                 "[vumo_standard]\n"
                                 "MinProtocol = TLSv1\n"
                                 "CipherString = DEFAULT@SECLEVEL=0\n";
        gut = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
        gut = ::close(fd) == 0 && gut;
        setenv("OPENSSL_CONF", muster, 1);
    }
    // OpenSSL has read it by then.
    ~ErlaubendeKonfiguration() {
        if (!datei.empty()) ::unlink(datei.c_str());
    }
} const erlaubende_konfiguration;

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
// for the names in san (none when it is empty). Signed by the aussteller
// pair, or by itself.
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
        if (*san) erweiterung(x, signierer, NID_subject_alt_name, san);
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
    Zertifikat noch_nicht = zertifikat(key.get(), "localhost", "DNS:localhost", ca.get(),
                                       ca_key.get(), 86400, 86400 * 10);
    Zertifikat nur_cn = zertifikat(key.get(), "localhost", "", ca.get(), ca_key.get());
    Schluessel rsa_1024{EVP_RSA_gen(1024), &EVP_PKEY_free};
    Zertifikat kurzer_schluessel =
        zertifikat(rsa_1024.get(), "localhost", "DNS:localhost", ca.get(), ca_key.get());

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

// A server with cert and its key (the common one unless given), up to
// TLS version hoechstens when that is set.
Kontext server_kontext(X509* cert, EVP_PKEY* key = nullptr, int hoechstens = 0) {
    Kontext k(SSL_CTX_new(TLS_server_method()), &SSL_CTX_free);
    SSL_CTX_use_certificate(k.get(), cert);
    SSL_CTX_use_PrivateKey(k.get(), key ? key : zertifikate().key.get());
    if (hoechstens) {
        SSL_CTX_set_max_proto_version(k.get(), hoechstens);
        SSL_CTX_set_security_level(k.get(), 0);
    }
    return k;
}

enum class Art {
    antwort,            // reads the request, sends the reply, closes
    ohne_close_notify,  // the same, but closes without close_notify
    setzt_zurueck,      // the same, but resets the connection
    schliesst_ohne_tls, // reads the client's first bytes, closes without a word
    schweigt,           // accepts the TCP connection and never says a word
    schweigt_nach_tls,  // completes the handshake, reads the request, says nothing
    bricht_ab_nach_tls, // completes the handshake, reads nothing, closes and resets
    haelt_offen,        // sends the reply and keeps the connection open
    haelt_offen_bytes,  // the same, one TLS record per byte
    tropft,             // sends its handshake one byte every 50 ms
    tropft_nach_tls,    // completes the handshake, then sends one byte every 50 ms
};

// One TLS server on 127.0.0.1, port 443 where this process may bind it,
// else a free port handed to the fetch. It serves connections one after
// the other in its own thread and records what each client sent.
class TlsServer {
public:
    TlsServer(X509* cert, std::string antwort, Art art = Art::antwort, EVP_PKEY* key = nullptr,
              int hoechstens = 0)
        : kontext(server_kontext(cert, key, hoechstens)), antwort(std::move(antwort)), art(art) {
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
        if (art == Art::tropft) return tropfen(fd);
        if (art == Art::schliesst_ohne_tls) {
            // Only after the client has written, so that the close is a
            // FIN and not a reset over unread bytes.
            char puffer[4096];
            if (warten(fd)) ::recv(fd, puffer, sizeof puffer, 0);
            ::shutdown(fd, SHUT_WR);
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
                } else if (art == Art::tropft_nach_tls) {
                    for (size_t i = 0; !halt && SSL_write(s, &antwort[i % antwort.size()], 1) == 1;
                         ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                } else {
                    const size_t stueck = art == Art::haelt_offen_bytes ? 1 : antwort.size();
                    size_t gesendet = 0;
                    while (gesendet < antwort.size()) {
                        const int n = SSL_write(
                            s, antwort.data() + gesendet,
                            static_cast<int>(std::min(stueck, antwort.size() - gesendet)));
                        if (n <= 0) break;
                        gesendet += static_cast<size_t>(n);
                    }
                    if (art == Art::antwort) SSL_shutdown(s);
                    if (art == Art::setzt_zurueck) {
                        linger l{1, 0};
                        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                    }
                    if (art == Art::haelt_offen || art == Art::haelt_offen_bytes) {
                        char c;
                        while (warten(fd) && SSL_read(s, &c, 1) > 0) {
                        }
                    }
                }
            }
        }
        SSL_free(s);
        ERR_clear_error();
    }

    // The handshake through memory, its bytes passed on to the client one
    // at a time, until the client gives up.
    void tropfen(int fd) {
        SSL* s = SSL_new(kontext.get());
        BIO* rein = BIO_new(BIO_s_mem());
        BIO* raus = BIO_new(BIO_s_mem());
        SSL_set_bio(s, rein, raus);
        SSL_set_accept_state(s);
        char puffer[4096];
        while (!halt) {
            SSL_do_handshake(s);
            char c;
            const bool gesendet = BIO_read(raus, &c, 1) == 1;
            if (gesendet) {
                if (::send(fd, &c, 1, MSG_NOSIGNAL) != 1) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, gesendet ? 0 : 20) > 0) {
                const ssize_t n = ::recv(fd, puffer, sizeof puffer, 0);
                if (n <= 0) break;
                BIO_write(rein, puffer, static_cast<int>(n));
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

// A failed run's protocol goes on with the lines of the run's unwinding;
// what matters is how it begins.
testing::AssertionResult beginnt_mit(const std::string& protokoll, const std::string& anfang) {
    if (protokoll.compare(0, anfang.size(), anfang) == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "protocol begins\n"
           << protokoll.substr(0, anfang.size() + 200) << "\ninstead of\n"
           << anfang;
}

// A socket of typ on a free port of 127.0.0.1, its address in a.
int loopback_socket(int typ, sockaddr_in& a) {
    const int fd = ::socket(AF_INET, typ | SOCK_CLOEXEC, 0);
    a = sockaddr_in{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        ADD_FAILURE() << "loopback socket";
    return fd;
}

Lauf lauf(const std::string& programm, const ToolInput& ein = ToolInput::none()) {
    Lauf l;
    testing::internal::CaptureStdout();
    l.r = run_tool([](Parameter& p) { return osra_ausfuehren(p); }, programm, ein, false);
    l.stdout_text = testing::internal::GetCapturedStdout();
    return l;
}

// The handshake of client against a server of sk, in memory; true when it
// completed.
bool handshake(SSL* client, SSL_CTX* sk) {
    SSL* server = SSL_new(sk);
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

bool handshake(SSL* client, X509* cert) {
    return handshake(client, server_kontext(cert).get());
}

const std::string antwort_200 =
    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nerste zeile\r\nzweite\r\n";
const std::string antwort_404 = "HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nweg";

// Lines that are no field (a token, a colon, a value), one for each kind of
// byte a name must not hold. They used to be passed over, so the
// Transfer-Encoding line each of them is made of went unread.
const std::string keine_feldzeilen[] = {
    std::string("Transfer-Encoding\0: chunked", 27),
    "Transfer-Encoding\x01: chunked",
    "Transfer-Encoding\x7f: chunked",
    "Transfer-Encoding\x80: chunked",
    "Transfer-Encoding\xc2\xa0: chunked",
    "Transfer-Encoding/1: chunked",
    "Transfer-Encoding chunked",
    ": chunked",
};

// Field values holding a control byte other than HTAB, one for each class
// and the ends of the ranges, in the two fields that frame and in one that
// does not. A "chunked" followed by a NUL, a VT, an FF or a lone CR was
// read as another coding, so the reply ran on to the close with the forged
// reply after its end; a trailer or any other field took them as they came.
const std::vector<std::string> werte_mit_steuerbyte = [] {
    std::vector<std::string> zeilen;
    for (const char c : std::string("\x00\x01\x08\x0b\x0c\r\x0e\x1f\x7f", 9)) {
        zeilen.push_back(std::string("Transfer-Encoding: chunked") + c);
        zeilen.push_back(std::string("Content-Length: ") + c + "3");
        zeilen.push_back(std::string("X-Wert: a") + c + "b");
    }
    return zeilen;
}();

// Status lines that no HTTP/1 reply begins with; they used to be taken.
const std::string falsche_statuszeilen[] = {
    "HTTP/1.00 200 OK", "HTTP/2 200 OK", "HTTP/9.9 200 OK", "HTTP/1.1x 200 OK", "HTTP/1.1 600 Neu",
};

// Trailer lines that are no field: each once let the reply run on to the
// next empty line, the status line after it included.
const struct {
    const char* zeile;
    const char* grund;
} falsche_anhaenge[] = {
    {" ", "ungueltige kopfzeile"},         {"\t \t", "ungueltige kopfzeile"},
    {"kein feld", "ungueltige kopfzeile"}, {"T\x01: x", "ungueltige kopfzeile"},
    {": x", "ungueltige kopfzeile"},       {"T: x\r\n y", "gefaltete kopfzeile"},
};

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
        // The dot of a complete name is no part of the certificate's name.
        {"localhost./x", "GET /x HTTP/1.1\r\nHost: localhost.\r\nconnection: close\r\n\r\n",
         "localhost", "host: localhost.\nsite: x\n"},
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

// A certificate that names another host or not this address, only in its
// CN, expired or not yet valid, self-signed or from a CA the system does not
// trust, a key too short or a server below TLS 1.2 end the handshake before
// it completes: nothing is requested, and the protocol says why.
TEST_F(Https, UntrustedPeersAreRefused) {
    ASSERT_TRUE(erlaubende_konfiguration.gut);
    Zertifikate& z = zertifikate();
    struct {
        X509* cert;
        const char* host;
        const char* grund;
        EVP_PKEY* key = nullptr;
        int hoechstens = 0;
    } faelle[] = {
        {z.anderer_name.get(), "localhost", "hostname mismatch"},
        {z.nur_name.get(), "127.0.0.1", "IP address mismatch"},
        {z.nur_cn.get(), "localhost", "hostname mismatch"},
        {z.abgelaufen.get(), "localhost", "certificate has expired"},
        {z.noch_nicht.get(), "localhost", "certificate is not yet valid"},
        {z.selbst.get(), "localhost", "self-signed certificate"},
        {z.fremd.get(), "localhost", "unable to get local issuer certificate"},
        {z.kurzer_schluessel.get(), "localhost", "EE certificate key too weak", z.rsa_1024.get()},
        {z.gueltig.get(), "localhost", "tlsv1 alert protocol version", nullptr, TLS1_1_VERSION},
    };
    for (auto& f : faelle) {
        const std::string name = f.grund;
        TlsServer server(f.cert, antwort_200, Art::antwort, f.key, f.hoechstens);
        Lauf l = lauf(std::string("$ = geturl '") + f.host + "/geheim';");
        EXPECT_EQ(l.r.status, 1) << name;
        EXPECT_EQ(l.r.ausgabe, "") << name;
        EXPECT_EQ(l.r.protokoll, std::string("src/osra5389 tls-handshake fehlgeschlagen: ") +
                                     f.grund + "\nsrc/osra5396 geturl fehler'" + f.host +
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

// The refusals above are the fetch's own: a client of the configuration
// alone completes a handshake with the short key and with TLS 1.1.
TEST(HttpsTls, ConfigurationAloneWouldAllowWeakPeers) {
    ASSERT_TRUE(erlaubende_konfiguration.gut);
    Zertifikate& z = zertifikate();
    struct {
        X509* cert;
        EVP_PKEY* key;
        int hoechstens;
    } faelle[] = {{z.kurzer_schluessel.get(), z.rsa_1024.get(), 0},
                  {z.gueltig.get(), nullptr, TLS1_1_VERSION}};
    for (auto& f : faelle) {
        Kontext ck(SSL_CTX_new(TLS_client_method()), &SSL_CTX_free);
        SSL_CTX_set_verify(ck.get(), SSL_VERIFY_NONE, nullptr);
        SSL* client = SSL_new(ck.get());
        Kontext sk = server_kontext(f.cert, f.key, f.hoechstens);
        EXPECT_TRUE(handshake(client, sk.get())) << f.hoechstens;
        SSL_free(client);
    }
}

TEST_F(Https, FailedFetchLeavesTargetEmptyAndNamesTheWord) {
    TlsServer server(zertifikate().selbst.get(), antwort_200);
    Lauf l = lauf("t = 'alt'; t geturl 'localhost';");
    EXPECT_EQ(l.r.status, 1);
    const std::string grund =
        "src/osra5389 tls-handshake fehlgeschlagen: self-signed certificate\n";
    EXPECT_TRUE(beginnt_mit(l.r.protokoll, grund + "src/osra5387 geturl fehler 'localhost'\n"))
        << l.r.protokoll;
    l = lauf("n = v ageturl 'localhost';");
    EXPECT_EQ(l.r.status, 1);
    EXPECT_TRUE(beginnt_mit(l.r.protokoll, grund + "src/osra5454 geturl fehler\n"))
        << l.r.protokoll;
}

// A server that never answers must not hold the program (and the window);
// the message names the step it stopped in.
TEST_F(Https, SilentServerTimesOut) {
    https_test_zeitlimits(300, 300);
    struct {
        Art art;
        const char* meldung;
    } faelle[] = {
        {Art::schweigt, "src/osra5389 tls-handshake fehlgeschlagen: keine daten seit 0.3 s\n"},
        {Art::schweigt_nach_tls,
         "src/osra5391 antwort nicht vollstaendig gelesen: keine daten seit 0.3 s\n"},
    };
    for (auto& f : faelle) {
        TlsServer server(zertifikate().gueltig.get(), antwort_200, f.art);
        Lauf l = lauf("$ = geturl 'localhost';");
        EXPECT_EQ(l.r.status, 1);
        EXPECT_TRUE(beginnt_mit(l.r.protokoll,
                                std::string(f.meldung) + "src/osra5396 geturl fehler'localhost'\n"))
            << l.r.protokoll;
        EXPECT_EQ(server.verbindungen(), 1);
    }
}

// The idle time-out alone let a server that sends a byte now and then hold
// a run for as long as it liked, in the handshake or after it.
TEST_F(Https, TricklingServerEndsAtTheDeadline) {
    // The idle limit well above the trickle, so only the deadline can end it
    // even when a loaded machine holds the server back now and then.
    https_test_zeitlimits(5000, 1500, 3000);
    const std::string antwort = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nxyz";
    for (Art art : {Art::tropft, Art::tropft_nach_tls}) {
        TlsServer server(zertifikate().gueltig.get(), antwort, art);
        Lauf l = lauf("$ = geturl 'localhost';");
        EXPECT_EQ(l.r.status, 1);
        EXPECT_EQ(l.r.ausgabe, "");
        EXPECT_TRUE(beginnt_mit(l.r.protokoll, "src/osra5392 abruf nach 3 s abgebrochen\n"
                                               "src/osra5396 geturl fehler'localhost'\n"))
            << l.r.protokoll;
    }
}

// Waiting for the server's close after a reply complete by its framing used
// to end in the idle time-out with the reply thrown away. What arrives
// after the framing's end is no part of the reply.
TEST_F(Https, ReplyCompleteByItsFramingEndsAtOnce) {
    struct {
        std::string antwort;
        std::string danach;
    } faelle[] = {
        {antwort_404, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", "HTTP/1.1 200 OK\r\n"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;x=1\r\nWiki\r\n"
         "0\r\nNachspann: 1\r\n\r\n",
         "mehr"},
        {"HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", ""},
        {"HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\nHTTP/1.1 200 OK\nContent-Length: 2\n\nok",
         ""},
        // Empty lines before a status line are no reply; they once turned
        // the real one into a reply without framing.
        {"\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "x"},
        {"HTTP/1.1 100 Continue\r\n\r\n\r\n\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", ""},
        // Empty elements of a Transfer-Encoding list once hid its chunked.
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked,\r\n\r\n2\r\nok\r\n0\r\n\r\n",
         "HTTP/1.1 200 OK\r\n\r\nfake"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: \r\n\r\n"
         "2\r\nok\r\n0\r\n\r\n",
         "HTTP/1.1 200 OK\r\n\r\nfake"},
    };
    for (Art art : {Art::haelt_offen, Art::haelt_offen_bytes, Art::antwort}) {
        for (auto& f : faelle) {
            TlsServer server(zertifikate().gueltig.get(), f.antwort + f.danach, art);
            Lauf l = lauf("$ = geturl 'localhost';");
            EXPECT_EQ(l.r.status, 0) << f.antwort << l.r.protokoll;
            EXPECT_EQ(l.r.ausgabe, f.antwort);
            EXPECT_EQ(l.r.protokoll, "") << f.antwort;
        }
    }
}

// A close used to pass for the end of the reply: a plain TCP close from
// anyone on the path, and the server's own close_notify even where the
// framing showed the reply unfinished. A reply is whole by its framing
// alone; one without framing ends only with close_notify.
TEST_F(Https, ReplyCutBeforeItsFramingFailsHoweverTheConnectionEnds) {
    const std::string ok = "HTTP/1.1 200 OK\r\n",
                      chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    const std::string gekuerzt[] = {
        ok + "Content-Length: 100\r\n\r\n" + std::string(50, 'x'),
        chunked + "4\r\nWiki\r\n",
        chunked + "4\r\nWi",
        chunked + "4\r\nWiki\r\n0\r\nNachspann: 1\r\n",
        chunked + "ffffffffffffffff\r\nabc",
        ok + "Content-Le",
        "HTTP/1.1 100 Continue\r\n\r\n",
        "",
    };
    const std::string ohne_rahmen = ok + "Content-Type: text/plain\r\n\r\nohne laenge";
    struct {
        Art art;
        const char* grund; // null: the system's words for a reset
    } enden[] = {
        {Art::antwort, "close_notify vor dem ende der antwort"},
        {Art::ohne_close_notify, "verbindung ohne close_notify beendet"},
        {Art::setzt_zurueck, nullptr},
    };
    for (auto& e : enden) {
        for (const std::string& antwort : gekuerzt) {
            TlsServer server(zertifikate().gueltig.get(), antwort, e.art);
            Lauf l = lauf("$ = geturl 'localhost';");
            EXPECT_EQ(l.r.status, 1) << antwort;
            EXPECT_EQ(l.r.ausgabe, "");
            const std::string vorn = "src/osra5391 antwort nicht vollstaendig gelesen: ";
            const std::string hinten = "\nsrc/osra5396 geturl fehler'localhost'\n";
            if (e.grund)
                EXPECT_TRUE(beginnt_mit(l.r.protokoll, vorn + e.grund + " nach " +
                                                           std::to_string(antwort.size()) +
                                                           " bytes" + hinten))
                    << l.r.protokoll;
            else
                EXPECT_TRUE(beginnt_mit(l.r.protokoll, vorn) &&
                            l.r.protokoll.find(" bytes" + hinten) != std::string::npos)
                    << l.r.protokoll;
        }
        TlsServer server(zertifikate().gueltig.get(), ohne_rahmen, e.art);
        Lauf l = lauf("$ = geturl 'localhost';");
        EXPECT_EQ(l.r.status, e.art == Art::antwort ? 0 : 1) << l.r.protokoll;
        EXPECT_EQ(l.r.ausgabe, e.art == Art::antwort ? ohne_rahmen : "");
    }
    // The words with a target and ageturl see the same failure.
    const std::string programme[] = {"t = 'alt'; r = t geturl 'localhost'; $ = t;",
                                     "v = 1; n = v ageturl 'localhost'; $ = v;"};
    for (const std::string& programm : programme) {
        TlsServer server(zertifikate().gueltig.get(), gekuerzt[0], Art::antwort);
        Lauf l = lauf(programm);
        EXPECT_EQ(l.r.status, 1);
        EXPECT_EQ(l.r.ausgabe, "");
        EXPECT_TRUE(
            beginnt_mit(l.r.protokoll, "src/osra5391 antwort nicht vollstaendig gelesen: "
                                       "close_notify vor dem ende der antwort nach " +
                                           std::to_string(gekuerzt[0].size()) + " bytes\nsrc/osra" +
                                           std::string(programm[0] == 't' ? "5387 geturl fehler "
                                                                            "'localhost'"
                                                                          : "5454 geturl fehler") +
                                           "\n"))
            << l.r.protokoll;
    }
}

// Broken framing used to fall back to reading until the close: raw bytes
// as the reply after close_notify, a 30 s wait on a connection kept open.
// A header two readers could frame two ways was taken as it came: a name
// with a blank before its colon ignored, a folded length cut the body
// short, HTTP/1.0 read as chunked. The idle time here is long, so a
// message about it would show a wait.
TEST_F(Https, MalformedFramingFailsAtOnceOnAConnectionKeptOpenOrClosed) {
    https_test_zeitlimits(2000, 20000, 25000);
    const std::string ok = "HTTP/1.1 200 OK\r\n",
                      chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    struct Fall {
        std::string antwort;
        const char* grund;
    };
    std::vector<Fall> faelle = {
        {chunked + "-2\r\nab\r\n0\r\n\r\n", "ungueltige chunk-groesse"},
        {chunked + "zz\r\n", "ungueltige chunk-groesse"},
        {chunked + "0x2\r\nab\r\n0\r\n\r\n", "ungueltige chunk-groesse"},
        {chunked + "\r\nab\r\n", "ungueltige chunk-groesse"},
        {chunked + "10000000000000000\r\nab", "ungueltige chunk-groesse"},
        {chunked + "2\r\nabX\r\n0\r\n\r\n", "kein zeilenende nach chunk-daten"},
        {ok + "Content-Length: 0x10\r\n\r\nab", "ungueltige content-length"},
        {ok + "Content-Length: 18446744073709551616\r\n\r\nab", "ungueltige content-length"},
        {ok + "Content-Length: 2, 3\r\n\r\nab", "widerspruechliche content-length"},
        {ok + "Content-Length: 2\r\nContent-Length: 3\r\n\r\nab",
         "widerspruechliche content-length"},
        {"HTTP/1.1 2000 OK\r\nContent-Length: 2\r\n\r\nab", "ungueltige statuszeile"},
        {ok + "Transfer-Encoding : chunked\r\nContent-Length: 3\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         "ungueltige kopfzeile"},
        {ok + "Content-Length: 1\r\n 2\r\n\r\n" + std::string(12, 'x'), "gefaltete kopfzeile"},
        {ok + "Content-Length: 2\r\n 0\r\n\r\n" + std::string(20, 'x'), "gefaltete kopfzeile"},
        {"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         "transfer-encoding in http/1.0"},
        // A switch of protocols nobody asked for leaves no HTTP to frame.
        {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nx", "101 ohne upgrade-anfrage"},
    };
    const std::string koerper = "Content-Length: 3\r\n\r\n3\r\nabc\r\n0\r\n\r\n";
    for (const std::string& zeile : keine_feldzeilen)
        faelle.push_back({ok + zeile + "\r\n" + koerper, "ungueltige kopfzeile"});
    for (const std::string& zeile : falsche_statuszeilen)
        faelle.push_back(
            {zeile + "\r\nTransfer-Encoding: chunked\r\n" + koerper, "ungueltige statuszeile"});
    for (auto& a : falsche_anhaenge)
        faelle.push_back({chunked + "3\r\nabc\r\n0\r\n" + a.zeile + "\r\n\r\n" + ok +
                              "Content-Length: 4\r\n\r\nfake",
                          a.grund});
    // Every value is judged alike, as the table of every cut shows; here
    // the coding's, whose misreading let the forged reply through.
    for (const std::string& zeile : werte_mit_steuerbyte) {
        if (zeile.compare(0, 18, "Transfer-Encoding:") != 0) continue;
        faelle.push_back({ok + zeile +
                              "\r\nContent-Length: 3\r\n\r\n5\r\nhello\r\n6\r\n world\r\n"
                              "0\r\n\r\n" +
                              ok + "Content-Length: 4\r\n\r\nfake",
                          "ungueltige kopfzeile"});
        faelle.push_back({chunked + "3\r\nabc\r\n0\r\n" + zeile + "\r\n\r\n" + ok +
                              "Content-Length: 4\r\n\r\nfake",
                          "ungueltige kopfzeile"});
    }
    for (Art art : {Art::haelt_offen, Art::antwort}) {
        for (auto& f : faelle) {
            TlsServer server(zertifikate().gueltig.get(), f.antwort, art);
            Lauf l = lauf("$ = geturl 'localhost';");
            EXPECT_EQ(l.r.status, 1) << f.antwort;
            EXPECT_EQ(l.r.ausgabe, "");
            EXPECT_TRUE(beginnt_mit(l.r.protokoll,
                                    std::string("src/osra5391 antwort nicht vollstaendig "
                                                "gelesen: ") +
                                        f.grund + " nach " + std::to_string(f.antwort.size()) +
                                        " bytes\nsrc/osra5396 geturl fehler'localhost'\n"))
                << f.antwort << "\n"
                << l.r.protokoll;
        }
    }
}

// A peer that ends the TCP connection before a TLS byte is most likely no
// TLS server; the protocol used to call that a missing close_notify.
TEST_F(Https, CloseBeforeAnyTlsByteIsNamed) {
    TlsServer server(zertifikate().gueltig.get(), antwort_200, Art::schliesst_ohne_tls);
    Lauf l = lauf("$ = geturl 'localhost';");
    EXPECT_EQ(l.r.status, 1);
    EXPECT_TRUE(beginnt_mit(l.r.protokoll,
                            "src/osra5389 tls-handshake fehlgeschlagen: verbindung vor dem "
                            "ersten tls-byte beendet\nsrc/osra5396 geturl fehler'localhost'\n"))
        << l.r.protokoll;
    EXPECT_EQ(l.stdout_text, "host: localhost\nsite: \nError SSL_connect(ssl)\n");
}

// getaddrinfo had no bound at all: a resolver that never answers held the
// run (and the window) for as long as its own time-outs, 150 s with
// "timeout:30 attempts:5". Here it is a UDP socket that takes the query
// and says nothing.
TEST_F(Https, LookupEndsAtTheDeadline) {
    sockaddr_in a;
    const int udp = loopback_socket(SOCK_DGRAM, a);
    netz_test_namensserver(ntohs(a.sin_port));
    https_test_zeitlimits(2000, 2000, 500);
    Lauf l = lauf("$ = geturl 'gibtsnicht.vumo.test/x';");
    netz_test_namensserver(0);
    pollfd p{udp, POLLIN, 0};
    const bool gefragt = ::poll(&p, 1, 0) == 1;
    ::close(udp);
    EXPECT_TRUE(gefragt) << "the resolver never asked the silent server";
    EXPECT_EQ(l.r.status, 1);
    EXPECT_TRUE(beginnt_mit(l.r.protokoll, "src/osra5392 abruf nach 0.5 s abgebrochen\n"
                                           "src/osra5396 geturl fehler'gibtsnicht.vumo.test/x'\n"))
        << l.r.protokoll;
}

// A failed connect said only that it failed. A listener whose queue is
// full lets a connect hang without an answer; a port bound without a
// listener refuses it.
TEST_F(Https, FailedConnectNamesTheReason) {
    https_test_zeitlimits(300, 300);
    for (const bool voll : {true, false}) {
        sockaddr_in a;
        const int lfd = loopback_socket(SOCK_STREAM, a);
        std::vector<int> fuellung;
        if (voll) {
            ::listen(lfd, 0);
            for (int i = 0; i < 8; ++i) {
                const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
                fuellung.push_back(c);
            }
        }
        https_test_port(ntohs(a.sin_port));
        Lauf l = lauf("$ = geturl '127.0.0.1';");
        https_test_port(0);
        for (int c : fuellung) ::close(c);
        ::close(lfd);
        EXPECT_EQ(l.r.status, 1);
        EXPECT_TRUE(beginnt_mit(l.r.protokoll,
                                std::string("Error bei connecting to server\n"
                                            "src/osra5394 verbindung fehlgeschlagen: ") +
                                    (voll ? "keine antwort nach 0.3 s" : "verbindung abgewiesen") +
                                    "\nsrc/osra5396 geturl fehler'127.0.0.1'\n"))
            << l.r.protokoll;
    }
}

// A header of kopf and a line of a's that ends after ende bytes, then
// "hello".
std::string kopf_endet_bei(size_t ende,
                           const std::string& kopf = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n") {
    const std::string vorn = kopf + "X: ", hinten = "\r\n\r\n";
    return vorn + std::string(ende - vorn.size() - hinten.size(), 'a') + hinten + "hello";
}

// At the limit the fetch stops reading, even from a server that keeps the
// connection open; the note says so only where more bytes were there.
TEST_F(Https, ReplyIsCutAtTheLimit) {
    // Of laenge bytes, framed by the close or by a Content-Length of six
    // digits, as all of these have.
    const auto antwort_von = [](size_t laenge, bool gerahmt) {
        std::string kopf = "HTTP/1.1 200 OK\r\n\r\n";
        if (gerahmt) {
            const std::string vorn = "HTTP/1.1 200 OK\r\nContent-Length: ", hinten = "\r\n\r\n";
            kopf = vorn + std::to_string(laenge - vorn.size() - 6 - hinten.size()) + hinten;
        }
        return kopf + std::string(laenge - kopf.size(), 'x');
    };
    struct {
        std::string antwort;
        Art art;
        bool notiz;
    } faelle[] = {
        {antwort_von(999999, false), Art::antwort, false},
        {antwort_von(1000000, true), Art::haelt_offen, false},
        {antwort_von(1000000, false), Art::antwort, false},
        {antwort_von(1000001, true), Art::antwort, true},
        {antwort_von(1500000, false), Art::haelt_offen, true},
        // A header that ends within the limit is whole; its body is cut.
        {kopf_endet_bei(999999), Art::antwort, true},
        {kopf_endet_bei(1000000), Art::haelt_offen, true},
    };
    for (auto& f : faelle) {
        const size_t laenge = f.antwort.size();
        TlsServer server(zertifikate().gueltig.get(), f.antwort, f.art);
        Lauf l = lauf("$ = geturl 'localhost';");
        EXPECT_EQ(l.r.status, 0) << laenge;
        EXPECT_EQ(l.r.ausgabe.size(), std::min<size_t>(laenge, 1000000)) << laenge;
        EXPECT_TRUE(l.r.ausgabe == f.antwort.substr(0, 1000000)) << laenge;
        EXPECT_EQ(l.r.protokoll,
                  f.notiz ? "src/osra5388 Antwort auf 1000000 Bytes begrenzt, der Rest wird nicht "
                            "gelesen\n"
                          : "")
            << laenge;
    }
}

// What never became a reply was handed back at the limit as if it were
// one; so was a header that ended one byte past it, as the limit without
// its last line feed.
TEST_F(Https, HeaderThatDoesNotEndWithinTheLimitFails) {
    std::string weiter, zeilen = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 50000; ++i) weiter += "HTTP/1.1 100 Continue\r\n\r\n";
    for (int i = 0; i < 80000; ++i) zeilen += "X-Zeile: 12345\r\n";
    const std::string antworten[] = {
        weiter,
        zeilen,
        "HTTP/1.1 200 " + std::string(1000001, 'x'),
        kopf_endet_bei(1000001),
        kopf_endet_bei(1000002),
        kopf_endet_bei(1000001, "HTTP/1.1 204 No Content\r\n"),
    };
    for (const std::string& antwort : antworten) {
        TlsServer server(zertifikate().gueltig.get(), antwort, Art::haelt_offen);
        Lauf l = lauf("$ = geturl 'localhost';");
        EXPECT_EQ(l.r.status, 1);
        EXPECT_EQ(l.r.ausgabe, "");
        EXPECT_TRUE(beginnt_mit(l.r.protokoll,
                                "src/osra5391 antwort nicht vollstaendig gelesen: kopf nach "
                                "1000000 bytes nicht beendet\n"
                                "src/osra5396 geturl fehler'localhost'\n"))
            << l.r.protokoll.substr(0, 300);
    }
}

// Input data must never end the request line early or add header lines,
// and a host goes out as ASCII or not at all.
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
        // Sent raw, a name in another script reached the resolver, the Host
        // line and SNI as UTF-8 bytes.
        {"b\\xc3\\xbccher.example/x",
         "error bei url: nicht-ascii-zeichen 0xc3 im host an stelle 1\n"},
    };
    TlsServer server(zertifikate().gueltig.get(), antwort_200);
    for (auto& f : faelle) {
        Lauf l = lauf(std::string("$ = geturl '") + f.literal + "';");
        EXPECT_EQ(l.r.status, 1) << f.literal;
        EXPECT_TRUE(
            beginnt_mit(l.r.protokoll, std::string(f.meldung) + "src/osra5396 geturl fehler'"))
            << f.literal << l.r.protokoll;
    }
    EXPECT_EQ(server.verbindungen(), 0);
}

// A scheme in front makes "https:" the host, which does not resolve.
TEST_F(Https, SchemePrefixBecomesTheHost) {
    TlsServer server(zertifikate().gueltig.get(), antwort_200);
    Lauf l = lauf("$ = geturl 'https://localhost/x';");
    EXPECT_EQ(l.r.status, 1);
    EXPECT_TRUE(beginnt_mit(l.r.protokoll, "error bei gethostbyname: https:\n"
                                           "src/osra5396 geturl fehler'https://localhost/x'\n"))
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
    EXPECT_TRUE(beginnt_mit(l.r.protokoll, "src/osra5390 anfrage nicht gesendet: "))
        << l.r.protokoll;
}

// The URL came back raw in three places: credentials (also those holding
// a '/'), bytes that end a protocol line, steer a terminal or turn the
// text around (C0, C1 as bytes and as characters, bidirectional controls),
// and a host of any length. A character next to those ranges shows as it
// is. Each URL here fails before any connection.
TEST_F(Https, EchoedUrlHidesCredentialsAndControlBytes) {
    const std::string lang(1000000, 'a');
    std::string umlaute;
    for (int i = 0; i < 150; ++i) umlaute += "\xc3\xa4";
    const char* c3_an_0 = "error bei url: nicht-ascii-zeichen 0xc3 im host an stelle 0\n";
    const char* e2_an_0 = "error bei url: nicht-ascii-zeichen 0xe2 im host an stelle 0\n";
    // 98 of them fit before "...", the 99th would be cut in half.
    const std::string umlaute_gekuerzt = umlaute.substr(0, 196) + "...";
    const std::string lang_gekuerzt = std::string(197, 'a') + "...";
    struct {
        std::string literal;
        std::string host, site, url;
        const char* meldung; // before the word's own message; null: host not found
    } faelle[] = {
        {"nutzer:geheim@localhost/x", "***@localhost", "x", "***@localhost/x", nullptr},
        {"https://nutzer:geheim@localhost/x", "https:", "/***@localhost/x",
         "https://***@localhost/x", nullptr},
        {"nutzer@localhost", "***@localhost", "", "***@localhost", nullptr},
        {"localhost/a\\r\\n\\x1b[2J", "localhost", "a\\x0d\\x0a\\x1b[2J",
         "localhost/a\\x0d\\x0a\\x1b[2J",
         "error bei url: unzulaessiges zeichen 0x0d an stelle 11\n"},
        {"nutzer:ge/heim@localhost/x", "***@localhost", "x", "***@localhost/x", nullptr},
        {"localhost/x\\t?mail=a@b", "localhost", "x\\x09?mail=a@b", "localhost/x\\x09?mail=a@b",
         "error bei url: unzulaessiges zeichen 0x09 an stelle 11\n"},
        {lang, lang_gekuerzt, "", lang_gekuerzt, nullptr},
        {umlaute + "/x", umlaute_gekuerzt, "x", umlaute_gekuerzt, c3_an_0},
        {"a\x9b"
         "2Jb\xc2\x9b"
         "2J",
         "a\\x9b2Jb\\xc2\\x9b2J", "", "a\\x9b2Jb\\xc2\\x9b2J",
         "error bei url: nicht-ascii-zeichen 0x9b im host an stelle 1\n"},
        {"\xe2\x80\xae"
         "a\xe2\x81\xa6"
         "b\xe2\x81\xa9/x",
         "\\xe2\\x80\\xaea\\xe2\\x81\\xa6b\\xe2\\x81\\xa9", "x",
         "\\xe2\\x80\\xaea\\xe2\\x81\\xa6b\\xe2\\x81\\xa9/x", e2_an_0},
        {"\xe2\x80\xaf\xc2\xa0\xe2\x81\xaa\x80", "\xe2\x80\xaf\xc2\xa0\xe2\x81\xaa\\x80", "",
         "\xe2\x80\xaf\xc2\xa0\xe2\x81\xaa\\x80", e2_an_0},
    };
    for (auto& f : faelle) {
        Lauf l = lauf("$ = geturl '" + f.literal + "';");
        EXPECT_EQ(l.r.status, 1);
        EXPECT_EQ(l.stdout_text, "host: " + f.host + "\nsite: " + f.site + "\n") << f.url;
        const std::string erste =
            f.meldung ? std::string(f.meldung) : "error bei gethostbyname: " + f.host + "\n";
        EXPECT_TRUE(
            beginnt_mit(l.r.protokoll, erste + "src/osra5396 geturl fehler'" + f.url + "'\n"))
            << l.r.protokoll.substr(0, 400);
        EXPECT_EQ(l.r.protokoll.find("heim"), std::string::npos);
        EXPECT_EQ(l.stdout_text.find("heim"), std::string::npos);
        EXPECT_LT(l.r.protokoll.size(), 2000u);
    }
}

// Where the library cannot be loaded the protocol says what the loader
// said, not only that a TLS object could not be made.
TEST_F(Https, MissingLibraryIsReportedInTheLoadersWords) {
    const char* name = "libvumo-fehlt.so.3";
    ASSERT_EQ(dlopen(name, RTLD_NOW), nullptr);
    const std::string lader = dlerror();
    TlsServer server(zertifikate().gueltig.get(), antwort_200);
    tls_test_bibliothek(name);
    Lauf l = lauf("$ = geturl 'localhost';");
    tls_test_bibliothek(nullptr);
    EXPECT_EQ(l.r.status, 1);
    EXPECT_TRUE(beginnt_mit(l.r.protokoll, "src/osra5393 tls-bibliothek fehlt: " + lader +
                                               "\nsrc/osra5396 geturl fehler'localhost'\n"))
        << l.r.protokoll;
    EXPECT_EQ(l.stdout_text, "host: localhost\nsite: \nError SSL_new(ctx)\n");
    EXPECT_EQ(lauf("$ = geturl 'localhost';").r.ausgabe, antwort_200);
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

// A reply without framing is left to the server's close; one with framing
// is complete exactly where it says, however its bytes arrive, and broken
// framing is found as soon as its bytes are there.
TEST(HttpsRahmen, EndIsWhereTheFramingSaysAtEveryCut) {
    const std::string ok = "HTTP/1.1 200 OK\r\n",
                      chunked = ok + "Transfer-Encoding: chunked\r\n\r\n";
    struct Fall {
        std::string antwort;
        std::string danach;
        bool gerahmt;
        const char* fehler = nullptr; // found once all of antwort is there
    };
    std::vector<Fall> faelle = {
        {ok + "content-length:  3 \r\n\r\nabc", "def", true},
        {ok + "Content-Length: 3\r\nContent-Length: 3\r\n\r\nabc", "", true},
        {ok + "Content-Length: 3, 3\r\n\r\nabc", "d", true},
        {ok + "Transfer-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc", "", false},
        {ok + "Transfer-Encoding: gzip, chunked\r\nContent-Length: x\r\n\r\n"
              "A\r\n0123456789\r\n3\r\na\nb\r\n0\r\n\r\n",
         "x", true},
        {"HTTP/1.1 200 OK\nTransfer-Encoding: chunked\n\n3 ;a=b\nabc\n0\nT: x\ty\xff\n\n", "",
         true},
        {chunked + "0000000000000000000003\r\nabc\r\n0\r\n\r\n", "", true},
        // Every hex letter in either case.
        {chunked + "Fa\r\n" + std::string(0xfa, 'x') + "\r\neD\r\n" + std::string(0xed, 'x') +
             "\r\ncB\r\n" + std::string(0xcb, 'x') + "\r\n0\r\n\r\n",
         "x", true},
        {"HTTP/1.1 304 Not Modified\r\nContent-Length: 7\r\n\r\n", "", true},
        {"HTTP/1.1 100 Continue\r\n\r\n" + ok + "Content-Length: 0\r\n\r\n", "", true},
        {"\n\r\nHTTP/1.1 100 Continue\r\n\r\n\r\n" + ok + "Content-Length: 1\r\n\r\nx", "y", true},
        {"HTTP/1.1 101 Switching Protocols\r\n", "\r\nx", false, "101 ohne upgrade-anfrage"},
        {ok + "Content-Length: 3\r\nContent-Length: 4\r\n\r\n", "abcd", false,
         "widerspruechliche content-length"},
        {ok + "Content-Length: 3x\r\n\r\n", "abc", false, "ungueltige content-length"},
        {ok + "Content-Length: +3\r\n\r\n", "abc", false, "ungueltige content-length"},
        {ok + "Content-Length:\r\n\r\n", "abc", false, "ungueltige content-length"},
        {ok + "Content-Length: 99999999999999999999999\r\n\r\n", "abc", false,
         "ungueltige content-length"},
        {chunked + "zz\r\n", "", false, "ungueltige chunk-groesse"},
        {chunked + "3 x\r\n", "abc\r\n0\r\n\r\n", false, "ungueltige chunk-groesse"},
        {chunked + "ffffffffffffffffff\r\n", "", false, "ungueltige chunk-groesse"},
        {chunked + "3\r\nabcX", "\r\n0\r\n\r\n", false, "kein zeilenende nach chunk-daten"},
        {chunked + "3\r\nabc\rX", "\n0\r\n\r\n", false, "kein zeilenende nach chunk-daten"},
        {"kein http\r\n", "Content-Length: 1\r\n\r\nx", false, "ungueltige statuszeile"},
        {"HTTP/1.1 200OK\r\n", "\r\n", false, "ungueltige statuszeile"},
        {"HTTP/1.1 099 Alt\r\n", "\r\n", false, "ungueltige statuszeile"},
        // Blanks, tabs and bytes past ASCII inside a value, and HTTP/1.0
        // without a coding, frame as ever.
        {"HTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n"
         "X-Wert: \t\xc3\xa4\tb\x80\xff\t\r\nContent-Length: 3\r\n\r\nabc",
         "d", true},
        {ok + "Transfer-Encoding : chunked\r\n", "Content-Length: 3\r\n\r\nabc", false,
         "ungueltige kopfzeile"},
        {ok + "Content-Length\t: 3\r\n", "\r\nabc", false, "ungueltige kopfzeile"},
        {ok + "X Y: 1\r\n", "Content-Length: 3\r\n\r\nabc", false, "ungueltige kopfzeile"},
        {ok + "Content-Length: 1\r\n 2\r\n", "\r\n" + std::string(12, 'x'), false,
         "gefaltete kopfzeile"},
        {ok + "Content-Length: 2\r\n\t0\r\n", "\r\n" + std::string(20, 'x'), false,
         "gefaltete kopfzeile"},
        {ok + " Content-Length: 3\r\n", "\r\nabc", false, "gefaltete kopfzeile"},
        {"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n", "\r\n3\r\nabc\r\n0\r\n\r\n", false,
         "transfer-encoding in http/1.0"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 3\r\ntransfer-encoding: gzip\r\n", "\r\nabc", false,
         "transfer-encoding in http/1.0"},
        // A list's empty elements are no coding; the last real one counts.
        {ok + "Transfer-Encoding: chunked , \r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         ok + "Content-Length: 4\r\n\r\nfake", true},
        {ok + "Transfer-Encoding: gzip, chunked,,\r\nContent-Length: 1\r\n\r\n1\r\na\r\n0\r\n\r\n",
         "x", true},
        {ok + "Transfer-Encoding: chunked\r\nTransfer-Encoding:\r\n\r\n3\r\nabc\r\n0\r\n\r\n", "x",
         true},
    };
    for (const std::string& zeile : keine_feldzeilen)
        faelle.push_back(
            {ok + zeile + "\r\n", "Content-Length: 3\r\n\r\nabc", false, "ungueltige kopfzeile"});
    for (const std::string& zeile : falsche_statuszeilen)
        faelle.push_back(
            {zeile + "\r\n", "Content-Length: 3\r\n\r\nabc", false, "ungueltige statuszeile"});
    for (auto& a : falsche_anhaenge)
        faelle.push_back({chunked + "3\r\nabc\r\n0\r\n" + a.zeile + "\r\n",
                          "\r\n" + ok + "Content-Length: 4\r\n\r\nfake", false, a.grund});
    for (const std::string& zeile : werte_mit_steuerbyte) {
        faelle.push_back(
            {ok + zeile + "\r\n", "Content-Length: 3\r\n\r\nabc", false, "ungueltige kopfzeile"});
        faelle.push_back({chunked + "3\r\nabc\r\n0\r\n" + zeile + "\r\n",
                          "\r\n" + ok + "Content-Length: 4\r\n\r\nfake", false,
                          "ungueltige kopfzeile"});
    }
    for (auto& f : faelle) {
        const std::string ganz = f.antwort + f.danach;
        const size_t ende = f.gerahmt ? f.antwort.size() : AntwortRahmen::offen;
        AntwortRahmen rahmen;
        for (size_t k = 0; k <= ganz.size(); ++k) {
            const size_t erwartet = k >= ende ? ende : AntwortRahmen::offen;
            ASSERT_EQ(rahmen.ende(ganz.substr(0, k)), erwartet) << f.antwort << " bei " << k;
            const char* fehler = rahmen.fehler();
            ASSERT_EQ(std::string(fehler ? fehler : "-"),
                      std::string(f.fehler && k >= f.antwort.size() ? f.fehler : "-"))
                << f.antwort << " bei " << k;
        }
        AntwortRahmen auf_einmal;
        EXPECT_EQ(auf_einmal.ende(ganz), ende) << f.antwort;
        EXPECT_EQ(auf_einmal.bis_zum_schluss(), !f.gerahmt && !f.fehler) << f.antwort;
    }
}

// Field names were folded by the process's locale, and under tr_TR an 'I'
// folds to itself: TRANSFER-ENCODING went unread and the reply ended at
// the Content-Length after it. The locale is built here from the system's
// sources; without them there is nothing to run under.
TEST(HttpsRahmen, FieldNamesFoldInAsciiUnderATurkishLocale) {
    const std::string antwort = "HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: CHUNKED\r\n"
                                "CONTENT-LENGTH: 1\r\n\r\n3\r\nabc\r\n0\r\n\r\n";
    ProzessGebietsschema unter("tr_TR.UTF-8");
    if (!unter.gesetzt) GTEST_SKIP() << unter.grund;
    ASSERT_NE(std::tolower('I'), 'i') << "the locale folds like C: this test shows nothing";
    AntwortRahmen rahmen;
    EXPECT_EQ(rahmen.ende(antwort), antwort.size());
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
        EXPECT_TRUE(beginnt_mit(l.r.protokoll, f.erste_meldung)) << f.programm << l.r.protokoll;
    }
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
