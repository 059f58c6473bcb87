#include "ansitext.h"

#include <QStringDecoder>

#include <cerrno>
#include <iconv.h>

namespace {

constexpr char16_t RawByteBase = 0xF700;

// One iconv conversion descriptor for the duration of one call.
class Iconv
{
public:
    Iconv(const char *to, const char *from) : cd(iconv_open(to, from)) {}
    ~Iconv() { if (ok()) iconv_close(cd); }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool ok() const { return cd != iconv_t(-1); }
    iconv_t cd;
};

bool isAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

namespace AnsiText {

QString fromCp932(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), bytes.size());

    Iconv conv("UTF-16LE", "CP932");
    QString out;
    out.reserve(bytes.size());
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char16_t buffer[4096];
    while (inLeft > 0) {
        char *dst = reinterpret_cast<char *>(buffer);
        size_t dstLeft = sizeof buffer;
        const size_t rc = conv.ok() ? iconv(conv.cd, &in, &inLeft, &dst, &dstLeft) : size_t(-1);
        const int err = conv.ok() ? errno : EILSEQ;
        out.append(reinterpret_cast<const QChar *>(buffer),
                   (dst - reinterpret_cast<char *>(buffer)) / 2);
        if (rc != size_t(-1) || err == E2BIG)
            continue;
        // An undecodable byte (or a lead byte cut off at the end) is kept as it is.
        out.append(QChar(RawByteBase + static_cast<unsigned char>(*in)));
        ++in;
        --inLeft;
        if (conv.ok())
            iconv(conv.cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

bool toCp932(const QString &text, QByteArray &out)
{
    QByteArray result;
    result.reserve(text.size() * 2);
    Iconv conv("CP932", "UTF-16LE");
    if (!conv.ok())
        return false;
    const char16_t *src = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *end = src + text.size();
    char buffer[8192];
    while (src < end) {
        // Convert up to the next kept raw byte, which iconv must not see.
        const char16_t *runEnd = src;
        while (runEnd < end && (*runEnd & 0xFF00) != RawByteBase)
            ++runEnd;
        char *in = reinterpret_cast<char *>(const_cast<char16_t *>(src));
        size_t inLeft = size_t(runEnd - src) * 2;
        while (inLeft > 0) {
            char *dst = buffer;
            size_t dstLeft = sizeof buffer;
            const size_t rc = iconv(conv.cd, &in, &inLeft, &dst, &dstLeft);
            const int err = errno;
            result.append(buffer, dst - buffer);
            if (rc == size_t(-1) && err != E2BIG)
                return false;
        }
        src = runEnd;
        if (src < end) {
            result.append(char(*src & 0xFF));
            ++src;
        }
    }
    out = std::move(result);
    return true;
}

bool looksLikeUtf8(QByteArrayView bytes)
{
    if (isAscii(bytes))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

QString decode(QByteArrayView bytes)
{
    if (looksLikeUtf8(bytes))
        return QString::fromUtf8(bytes);
    return fromCp932(bytes);
}

QByteArray encode(const QString &text)
{
    QByteArray bytes;
    if (toCp932(text, bytes))
        return bytes;
    return text.toUtf8();
}

} // namespace AnsiText
