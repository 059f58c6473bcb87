// A settings file of any bytes, through the program's start-up read and its write of all
// settings: nothing crashes, the settings read back as written, a second write leaves the file
// as the first one made it, and keys that the program does not write survive.
// Input: the file's bytes \1 the name of a section and key that the program does not know.
#include "fuzzcheck.h"
#include "fuzzinput.h"
#include "fuzzworkdir.h"
#include "inifile.h"
#include "memosettings.h"
#include "platformerror.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

QTemporaryDir *workDir = nullptr;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

// Whether a face name reads back as written: a value in one pair of quotes loses them on
// reading, as the profile rules say, and a longer one is cut.
bool nameSurvivesWriting(const QString &name)
{
    return !(name.size() >= 2 && (name.front() == u'"' || name.front() == u'\'')
             && name.back() == name.front());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    workDir = newFuzzWorkDir();
    return workDir->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<QByteArray> f = fuzzFields(data, size, 2);
    const QString path = workDir->filePath(QStringLiteral("setting.ini"));
    writeFile(path, f[0]);
    const QList<QByteArray> other = f[1].split('=');
    const QByteArray otherSection = other.value(0), otherKey = other.value(1);

    TIniFile ini(path);
    // Read as the file's encoding reads it: a write may turn the whole file into UTF-8.
    const QString otherBefore = ini.ReadString(QString::fromLatin1(otherSection),
                                               QString::fromLatin1(otherKey), QString());
    TMemoSettings first;
    ReadMemoSettings(ini, first);
    try {
        WriteMemoSettings(ini, first);
    } catch (const EPlatformError &) {
        FUZZ_CHECK(false); // a plain file in a private folder can always be written
    }
    const QByteArray written = readFile(path);
    TMemoSettings second;
    ReadMemoSettings(ini, second);
    if (nameSurvivesWriting(first.FT_NAME))
        FUZZ_CHECK(second == first);
    else
        FUZZ_CHECK((second.FT_NAME = first.FT_NAME, second == first));

    WriteMemoSettings(ini, second);
    if (nameSurvivesWriting(first.FT_NAME))
        FUZZ_CHECK(readFile(path) == written);

    // A key of its own, one that none of the program's seventeen is (the names the program
    // writes are all plain ASCII letters and underscores).
    auto plain = [](const QByteArray &name) {
        return std::all_of(name.cbegin(), name.cend(), [](char c) { return c > ' ' && c < 0x7F; });
    };
    const bool ownKey = !otherKey.isEmpty() && plain(otherKey) && plain(otherSection)
                        && !otherSection.contains(']') && otherKey.contains('-');
    if (ownKey && !otherBefore.isNull())
        FUZZ_CHECK(ini.ReadString(QString::fromLatin1(otherSection), QString::fromLatin1(otherKey),
                                  QString())
                   == otherBefore);
    return 0;
}
