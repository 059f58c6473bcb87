/*
 * Answers --help and --version on standard output, skips a -session pair, and refuses any other
 * argument on the error stream with exit code 2. An empty result tells the caller to go on
 * starting the program.
 */
#include "commandline.h"

#include "memodir.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char *usage = "Usage: velmora [--help | --version]\n";
constexpr const char *options = "  --help     show this help and end\n"
                                "  --version  show the version and end\n";

void printHelp(int argc, char **argv)
{
    // The program's own file is known through the core application object, which needs no
    // display.
    QCoreApplication core(argc, argv);
    const bool beside = CurrentMemoPlace() == MemoPlace::BesideProgram;
    std::printf("%s\nVelmora, a small desktop memo. Its files (memo.txt, backup.txt, "
                "setting.ini) are kept in\n  %s\n%s\n"
                "One memo runs per folder: starting it again brings the running memo to the "
                "front.\n\n%s",
                usage, qPrintable(MemoDir()),
                beside ? "beside the program (a portable install: move the folder, and the memo "
                         "moves with it)."
                       : "the user's data folder ($XDG_DATA_HOME/velmora, by default "
                         "~/.local/share/velmora), as the program is installed into the system.",
                options);
}

int refuse(const char *what, const char *argument)
{
    std::fprintf(stderr, "velmora: %s '%s'\n%s%s", what, argument, usage, options);
    return 2;
}

bool is(const char *argument, const char *option)
{
    return std::strcmp(argument, option) == 0;
}

} // namespace

std::optional<int> RunCommandLine(int argc, char **argv)
{
    // Both options count only in first place: after a -session pair, --help reaches the loop below
    // and is refused as unknown.
    if (argc >= 2 && (is(argv[1], "--help") || is(argv[1], "--version"))) {
        if (argc > 2)
            return refuse("unexpected argument", argv[2]);
        if (is(argv[1], "--help"))
            printHelp(argc, argv);
        else
            std::printf("velmora %s\n", VELMORA_VERSION);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        // The option is skipped only with an ID after it: for a lone -session, i + 1 equals argc,
        // and it is refused like an unknown argument. The extra ++i steps over the ID whatever it
        // holds, so an ID is never taken for an option.
        if (is(argv[i], "-session") && i + 1 < argc)
            ++i;
        else
            return refuse("unknown argument", argv[i]);
    }
    return std::nullopt;
}
