// The profile-file rules on any bytes: no crash, and for names and values that the program
// itself writes, an update is read back as written, leaves every other key as it was, and
// gives the same file when made again.
// Input: content \1 section \1 key \1 value \1 other section \1 other key.
#include "fuzzcheck.h"
#include "fuzzinput.h"
#include "profiletext.h"

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A section or key name as the program writes them: no line break, bracket or '=', no
// blanks around it.
bool isCleanName(const QByteArray &name)
{
    if (name.isEmpty() || isBlank(name.front()) || isBlank(name.back()))
        return false;
    for (char c : name)
        if (c == '\r' || c == '\n' || c == '[' || c == ']' || c == '=' || c == '\0')
            return false;
    return true;
}

// A value that reads back as written: one line, no blanks around it, not in quotes, short.
bool isCleanValue(const QByteArray &value)
{
    if (value.size() > ProfileText::MaxValueBytes)
        return false;
    if (!value.isEmpty() && (isBlank(value.front()) || isBlank(value.back())))
        return false;
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return false;
    return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

bool sameName(const QByteArray &a, const QByteArray &b)
{
    return QByteArrayView(a).compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QList<QByteArray> f = fuzzFields(data, size, 6);
    const QByteArray &content = f[0], &section = f[1], &key = f[2], &value = f[3];
    const QByteArray &otherSection = f[4], &otherKey = f[5];

    const auto before = ProfileText::lookup(content, section, key);
    if (before)
        FUZZ_CHECK(before->size() <= ProfileText::MaxValueBytes);
    const QByteArray updated = ProfileText::update(content, section, key, value);

    if (!isCleanName(section) || !isCleanName(key) || !isCleanValue(value))
        return 0;
    FUZZ_CHECK(ProfileText::lookup(updated, section, key) == value);
    FUZZ_CHECK(ProfileText::update(updated, section, key, value) == updated);
    if (!sameName(section, otherSection) || !sameName(key, otherKey)) {
        FUZZ_CHECK(ProfileText::lookup(updated, otherSection, otherKey)
                   == ProfileText::lookup(content, otherSection, otherKey));
    }
    return 0;
}
