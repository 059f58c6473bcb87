/*
 * Answers a help or version request on standard output and returns 0; otherwise compacts argv in
 * place and returns no value, so that start-up goes on. Such a request counts only as the first
 * argument.
 */
#include "commandline.h"

#include "memodir.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char *usage = "Usage: velmora [--help | --version]\n";
constexpr const char *options = "  -h, --help  show this help and end\n"
                                "  --version   show the version and end\n";

// By value on purpose: QCoreApplication keeps a reference to argc, and the parameter outlives
// `core`.
void printHelp(int argc, char **argv)
{
    // The program's own file is known through the core application object, which needs no
    // display.
    QCoreApplication core(argc, argv);
    const bool beside = CurrentMemoPlace() == MemoPlace::BesideProgram;
    std::printf("%s\nVelmora, a small desktop memo. Its files (memo.txt, backup.txt,\n"
                "setting.ini) are kept in\n  %s\n%s\n"
                "One memo runs per folder: starting it again brings the running memo\n"
                "to the front. Other arguments are ignored.\n\n%s",
                usage, qPrintable(MemoDir()),
                beside ? "beside the program (a portable install: move the folder, and the\n"
                         "memo moves with it)."
                       : "the user's data folder ($XDG_DATA_HOME/velmora, by default\n"
                         "~/.local/share/velmora), as the program is installed into the\n"
                         "system.",
                options);
}

bool is(const char *argument, const char *option)
{
    return std::strcmp(argument, option) == 0;
}

} // namespace

std::optional<int> RunCommandLine(int &argc, char **argv)
{
    if (argc >= 2 && (is(argv[1], "--help") || is(argv[1], "-h"))) {
        // A count of 1 shows Qt the program's name alone.
        printHelp(1, argv);
        return 0;
    }
    if (argc >= 2 && is(argv[1], "--version")) {
        std::printf("velmora %s\n", VELMORA_VERSION);
        return 0;
    }
    // What stays for Qt: the program's name and a session manager's "-session ID".
    int kept = 1;
    std::string ignored;
    for (int i = 1; i < argc; ++i) {
        // A "-session" that comes last, with no ID after it, falls through and is ignored.
        if (is(argv[i], "-session") && i + 1 < argc) {
            // `kept` never passes `i`, so no unread argument is overwritten. From "velmora a.txt
            // -session 7", slots 1 and 2 take "-session" and "7", and argc becomes 3.
            argv[kept++] = argv[i++];
            argv[kept++] = argv[i];
            continue;
        }
        ignored += ignored.empty() ? "" : " ";
        ignored += argv[i];
    }
    if (!ignored.empty())
        std::fprintf(stderr, "velmora: the memo reads no arguments; ignored: %s\n",
                     ignored.c_str());
    argc = kept;
    // Keeps argv null-terminated at its new, perhaps shorter, length.
    argv[argc] = nullptr;
    return std::nullopt;
}
