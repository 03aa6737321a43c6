/*
 * Builds a Parameter from bytes held in memory and runs a module entry on it as the dispatcher
 * would, then collects the output and the protocol text and closes the streams the way the
 * dispatcher does. Input goes in as a temporary file, a pipe or an istringstream; output goes to a
 * temporary file that all_of reads back, or to an ostringstream. TempDir makes a unique directory
 * with mkdtemp and removes it, with everything in it, when it is destroyed. osra_auf_dem_weg is
 * run_tool around an osra run that carries the fast-path flag and the step limit, with no input
 * and with stream output.
 */
#include "tool_fixture.h"

#include "osra/ausfuehren.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace {

// The file is rewound so the module reads from the first byte, and tmpfile removes it once it is
// closed.
FILE* file_with(const std::string& bytes) {
    FILE* f = std::tmpfile();
    if (!f) throw std::runtime_error("tmpfile");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// All bytes are written before the read end is handed over, so an input over 65536 bytes is
// refused rather than risk a write that blocks on a full pipe. Closing the write end gives the
// reader end-of-file after the last byte.
FILE* pipe_with(const std::string& bytes) {
    int fd[2];
    if (pipe(fd) != 0) throw std::runtime_error("pipe");
    if (bytes.size() > 65536 ||
        write(fd[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("pipe write");
    close(fd[1]);
    FILE* f = fdopen(fd[0], "rb");
    if (!f) throw std::runtime_error("fdopen");
    return f;
}

// The flush and the rewind are needed because the module wrote through this same FILE and left its
// position at the end.
std::string all_of(FILE* f) {
    std::string out;
    std::fflush(f);
    std::rewind(f);
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
}

// A null is skipped, and the standard streams belong to the process and stay open.
void close_unless_stdout(FILE* f) {
    if (f && f != stdout && f != stderr && f != stdin) std::fclose(f);
}

} // namespace

ToolResult run_tool(const ToolEntry& entry, const std::string& steuer, const ToolInput& ein,
                    bool ausgabe_datei, const std::function<void(Parameter&)>& setup) {
    Parameter p;
    std::istringstream typed(ein.bytes);
    std::ostringstream temp, prot;
    FILE* in = nullptr;
    FILE* out = nullptr;
    // A typed input with no bytes leaves ein_stream unset, so the module sees no input at all, the
    // same as keine.
    if (ein.kind == ToolInput::datei || ein.kind == ToolInput::rohr) {
        in = ein.kind == ToolInput::datei ? file_with(ein.bytes) : pipe_with(ein.bytes);
        p.ein = in;
    } else if (ein.kind == ToolInput::text && !ein.bytes.empty()) {
        p.ein_stream = &typed;
    }
    if (ausgabe_datei) {
        out = file_with("");
        p.aus = out;
    } else {
        p.aus_stream = &temp;
    }
    p.protokoll = &prot;
    p.steuerstring = steuer.c_str();
    // setup runs last, so a test can override any field filled above.
    if (setup) setup(p);

    ToolResult r;
    r.status = entry(p);
    // The output is read from the file run_tool opened, not from p.aus, and it is read before
    // anything is closed.
    r.ausgabe = ausgabe_datei ? all_of(out) : temp.str();
    r.protokoll = prot.str();

    // As the dispatcher: close what the module left in ein and aus, then the
    // files we opened ourselves if the module replaced them; never twice.
    FILE* left_in = p.ein;
    FILE* left_out = p.aus;
    close_unless_stdout(left_in);
    // If the module left the same FILE in ein and aus, it is closed only once.
    if (left_out != left_in) close_unless_stdout(left_out);
    // run_tool's own files are closed here only when the module swapped them out; otherwise they
    // were already closed above as left_in or left_out.
    if (in && in != left_in && in != left_out) std::fclose(in);
    if (out && out != left_in && out != left_out) std::fclose(out);
    return r;
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vumo-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so pfad gets the unique name it created.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
    pfad = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload stops a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(pfad, ec);
}

std::string TempDir::file(const std::string& name, const std::string& bytes) const {
    std::string full = pfad + "/" + name;
    // The temporary ofstream is flushed and closed at the end of the statement, so the file is
    // complete when its path is returned; an existing file of that name is overwritten.
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
}

std::string TempDir::read(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

ToolResult osra_auf_dem_weg(const std::string& programm, bool schnell, uint64_t schritt_grenze) {
    return run_tool(
        [schnell, schritt_grenze](Parameter& p) {
            Ausfuehrung wie;
            wie.schnellwege = schnell;
            wie.schritt_grenze = schritt_grenze;
            return osra_ausfuehren(p, wie);
        },
        programm, ToolInput::none(), false);
}
