// Printing through the real binary and the real lp to a private CUPS server
// of the test's own: the text that comes out of the spooler's text filter
// must show the glyphs the screen shows. Skipped, with the reason, where no
// cupsd can be started.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "journey.h"
#include "screen_prompts.h"
#include "support/tag_file_header.h"

// Sets up a throwaway print server, sends one tag file through it and compares what comes out with
// the expected UTF-8 text. PrivateCups writes the configuration, starts the daemon and polls its
// socket; after that, run() starts each client command against that socket. Both the daemon and
// the clients go through startCommand, which leaves the caller to wait for the child. start() must
// have succeeded before run() or jobsDone() is used, since it also establishes that the client
// commands exist, and their paths are later used without another check.
extern char** environ;

namespace kelpin::e2e {
namespace {

using namespace std::chrono_literals;

// Used in three places that must agree: the printer that lpadmin makes, the LPDEST given to the
// program, and the job names that jobsDone() counts.
const std::string queue = "kelpin-text";

// A text printer: CUPS's filter for plain text reads the job as UTF-8 (and
// refuses a job that is not) and writes it out again in UTF-8, paginated.
const std::string textPrinterPpd = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KELPINTX.PPD"
*Manufacturer: "Kelpin"
*Product: "(Kelpin Text Printer)"
*ModelName: "Kelpin Text Printer"
*ShortNickName: "Kelpin Text Printer"
*NickName: "Kelpin Text Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*cupsFilter: "text/plain 0 texttotext"
*DefaultPrinterEncoding: UTF-8
*OpenUI *PageSize/Page Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";

// The first of the places where a command of the CUPS packages lives.
std::optional<std::string> findCommand(const std::string& name) {
    const char* path = std::getenv("PATH");
    // The sbin directories are added because an ordinary user's PATH often lacks them, and cupsd
    // usually lives there.
    std::string places = std::string(path ? path : "") + ":/usr/sbin:/sbin:/usr/bin:/bin";
    for (std::size_t start = 0; start <= places.size();) {
        // After the last place find() gives npos, which is cut to the length; start then becomes
        // length + 1 and ends the loop. An empty place has end equal to start and is passed over,
        // as the first one is when PATH is unset, so that "/" + name is not tried.
        const std::size_t end = std::min(places.find(':', start), places.size());
        const std::string candidate = places.substr(start, end - start) + "/" + name;
        if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

// Starts a command with this process's environment and the extra variables,
// every signal at its default, its output and errors into a file.
pid_t startCommand(const std::vector<std::string>& words, const std::map<std::string, std::string>& extra,
                   const std::string& outputFile) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // An inherited variable that extra also names is left out, so the child sees one value for
        // it and not two entries with the same name.
        if (!extra.contains(text.substr(0, text.find('=')))) variables.push_back(text);
    }
    for (const auto& [name, value] : extra) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    // The pointers lead into the strings of the vector, so it must not grow or change from here
    // until the spawn. The same holds for copies, which exists because argv needs writable char
    // pointers.
    for (auto& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> copies = words;
    std::vector<char*> argv;
    for (auto& word : copies) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t every;
    sigfillset(&every);
    sigset_t none;
    sigemptyset(&none);
    // Ignored signals and the signal mask both pass through an exec. Resetting them keeps the test
    // runner's own settings from making the daemon deaf to the SIGTERM that stops it.
    posix_spawnattr_setsigdefault(&attributes, &every);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order they were added, so standard output is already the file when
    // standard error is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    // posix_spawn does not search PATH, so the first word has to be a path, as findCommand gives.
    // On failure the child's number is not to be relied on and is set to -1 for the callers to
    // test.
    if (posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) child = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return child;
}

// The status is the raw one from waitpid, so 0 means a normal exit with code 0. It stays -1 when
// the command could not be started.
struct CommandResult {
    int status = -1;
    std::string output;
};

// A private cupsd: its configuration, spool, logs and socket all in one
// directory, one text printer writing into a file there.
class PrivateCups {
public:
    // Only a reference to the directory is kept, so the directory has to outlive this object.
    explicit PrivateCups(const test::TemporaryDirectory& dir) : dir_(dir), socket_(dir.path() + "/cups.sock") {}
    ~PrivateCups() {
        // Waiting after the signal makes sure the daemon has gone before the fixture removes the
        // directory it writes in.
        if (daemon_ > 0) {
            ::kill(daemon_, SIGTERM);
            ::waitpid(daemon_, nullptr, 0);
        }
    }
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Why it could not be started, or nothing once it listens.
    std::optional<std::string> start() {
        const auto cupsd = findCommand("cupsd");
        if (!cupsd) return "no cupsd on PATH or in /usr/sbin (Debian package cups-daemon)";
        // Checked here because run() and jobsDone() are later given the result of findCommand
        // without a test for nothing.
        if (!findCommand("lpadmin") || !findCommand("lp") || !findCommand("lpstat")) {
            return "no lp, lpadmin or lpstat (Debian package cups-client)";
        }
        // The filters run as the user lp, which must reach the spool.
        ::chmod(dir_.path().c_str(), 0755);
        const std::string& d = dir_.path();
        for (const char* sub : {"/root", "/spool", "/spool/tmp", "/cache", "/state", "/log"}) {
            std::filesystem::create_directories(d + sub);
        }
        dir_.writeFile("cups-files.conf", "ServerRoot " + d + "/root\nRequestRoot " + d + "/spool\nTempDir " + d +
                                              "/spool/tmp\n" + "CacheDir " + d + "/cache\nStateDir " + d +
                                              "/state\nPrintcap " + d + "/printcap\n" + "AccessLog " + d +
                                              "/log/access_log\nErrorLog " + d + "/log/error_log\n" + "PageLog " + d +
                                              "/log/page_log\nFileDevice Yes\n");
        // The server listens on the socket alone. The policy lets lpadmin add a printer without a
        // password, and the page log format gives the job number and title that the test compares
        // at its end.
        dir_.writeFile("cupsd.conf", "Listen " + socket_ +
                                         "\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                         "PageLogFormat %j %{job-name}\n"
                                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                         "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                                         "  </Limit>\n</Policy>\n");
        // With -f cupsd stays in the foreground, so the process started here is the daemon itself
        // and can be waited for and stopped by its number.
        daemon_ =
            startCommand({*cupsd, "-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"}, {}, d + "/cupsd.out");
        if (daemon_ < 0) return "cupsd cannot be run";
        // 200 tries 50 ms apart make the ten seconds that the message below speaks of.
        for (int tries = 0; tries < 200; ++tries) {
            if (::waitpid(daemon_, nullptr, WNOHANG) == daemon_) {
                // The process has been reaped by now, so its number is forgotten; the destructor
                // would otherwise signal a number that may belong to another process.
                daemon_ = -1;
                return "cupsd ended at once: " + logTail();
            }
            if (accepts()) return std::nullopt;
            std::this_thread::sleep_for(50ms);
        }
        return "cupsd did not listen on its socket within ten seconds: " + logTail();
    }

    const std::string& socket() const { return socket_; }
    std::string printedFile() const { return dir_.path() + "/printed.txt"; }
    std::string pageLog() const { return readIfThere(dir_.path() + "/log/page_log"); }

    // Runs a CUPS client command against this server.
    CommandResult run(const std::vector<std::string>& words) const {
        // Each call writes over the same file, so the output has to be read before the next
        // command runs.
        const std::string output = dir_.path() + "/command.out";
        CommandResult result;
        const pid_t child = startCommand(words, {{"CUPS_SERVER", socket_}}, output);
        if (child > 0) ::waitpid(child, &result.status, 0);
        result.output = readIfThere(output);
        return result;
    }

    // Whether every job sent to the queue has ended, one way or another.
    bool jobsDone(int expected) const {
        // Completed jobs include those that were cancelled or failed, so a true result says only
        // that the wait is over. The printed text has to be checked separately.
        const CommandResult jobs = run({*findCommand("lpstat"), "-W", "completed", "-o", queue});
        int count = 0;
        // lpstat names a job by queue and number, such as kelpin-text-1, so each "kelpin-text-" in
        // its output counts as one job.
        for (std::size_t at = jobs.output.find(queue + "-"); at != std::string::npos;
             at = jobs.output.find(queue + "-", at + 1)) {
            ++count;
        }
        return count >= expected;
    }

private:
    // Tries a real connection, since the socket's file may exist before anything listens on it.
    bool accepts() const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // One byte is held back so that the zeroed address always ends the path with a null.
        socket_.copy(address.sun_path, sizeof address.sun_path - 1);
        const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }
    // A file that cannot be opened reads as empty, so logs that do not exist yet need no special
    // case.
    static std::string readIfThere(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string logTail() const {
        const std::string log = readIfThere(dir_.path() + "/cupsd.out") + readIfThere(dir_.path() + "/log/error_log");
        // Keeps the last 2000 bytes, where the reason for a failed start is most likely to be.
        return log.size() > 2000 ? log.substr(log.size() - 2000) : log;
    }

    const test::TemporaryDirectory& dir_;
    const std::string socket_;
    pid_t daemon_ = -1;
};

class RealSpooler : public Journey {};

TEST_F(RealSpooler, PrintsBoxDrawingShadingAndAccentsAsTheScreenShowsThem) {
    PrivateCups cups(dir);
    if (const auto reason = cups.start()) GTEST_SKIP() << "no private CUPS server: " << *reason;
    if (!std::filesystem::exists("/usr/lib/cups/filter/texttotext")) {
        GTEST_SKIP() << "CUPS's text filter texttotext is missing (Debian package cups-filters)";
    }
    dir.writeFile("printer.ppd", textPrinterPpd);
    const CommandResult added = cups.run({*findCommand("lpadmin"), "-p", queue, "-E", "-v",
                                          "file://" + cups.printedFile(), "-P", dir.path() + "/printer.ppd"});
    ASSERT_EQ(added.status, 0) << added.output;

    const std::string header = test::tagFileHeaderLine("FILES.LST", "07-03-1993", "21:05:09");
    dir.writeFile("FILES.TAG", header + "\r\n" +
                                   "\xDA\xC4\xC4\xC4\xC4\xBF \xB3 BOX.ZIP \xB3 \xC0\xC4\xC4\xC4\xC4\xD9\r\n"
                                   "SHADE.ZIP  \xB0\xB1\xB2\xDB shading\r\n"
                                   "CAFE.ZIP   Caf\x82 cr\x8Ame br\x96l\x82\x65 \x90t\x82 na\x8Bve\r\n"
                                   "AREA.ZIP   10\xFD m of floor\r\n"
                                   "NEXT.ZIP   the line after the square\r\n");
    ASSERT_NO_FATAL_FAILURE(
        startWith(numberedList(5), "files.lst", {{"CUPS_SERVER", cups.socket()}, {"LPDEST", queue}}));
    session->type("D\r");
    ASSERT_TRUE(session->waitUntil([&] { return cups.jobsDone(1); }, 30s)) << cups.pageLog();
    ASSERT_TRUE(session->waitForText(prompt::mainMenuTitle)) << session->screenText();
    EXPECT_EQ(session->findText(prompt::printerFailure), std::nullopt);

    // The filter ends the page with a form feed.
    std::string printed = dir.readFile("printed.txt");
    if (!printed.empty() && printed.back() == '\f') printed.pop_back();
    EXPECT_EQ(printed, header + "\r\n" +
                           "┌────┐ │ BOX.ZIP │ └────┘\r\n"
                           "SHADE.ZIP  ░▒▓█ shading\r\n"
                           "CAFE.ZIP   Café crème brûlée Été naïve\r\n"
                           "AREA.ZIP   10² m of floor\r\n"
                           "NEXT.ZIP   the line after the square\r\n");
    // The job is titled with the tag file's name.
    EXPECT_EQ(cups.pageLog(), "1 FILES.TAG\n");
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

}  // namespace
}  // namespace kelpin::e2e
