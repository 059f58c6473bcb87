/*
 * Skips equal blocks with memcmp, then counts single characters up to the first difference or the
 * shorter text's end.
 */
#include "textcompare.h"

#include <algorithm>
#include <cstring>

namespace TextCompare {

qsizetype CommonLength(QStringView a, QStringView b, bool fromEnd)
{
    const qsizetype most = std::min(a.size(), b.size());
    const auto at = [&](QStringView s, qsizetype from, qsizetype length) {
        // From the end, `from` counts backwards: size 10, from 2, length 1 is index 7.
        return fromEnd ? s.data() + s.size() - from - length : s.data() + from;
    };
    constexpr qsizetype Block = 4096;
    qsizetype common = 0;
    while (common + Block <= most
           && std::memcmp(at(a, common, Block), at(b, common, Block), Block * sizeof(QChar)) == 0)
        common += Block;
    while (common < most && *at(a, common, 1) == *at(b, common, 1))
        ++common;
    return common;
}

} // namespace TextCompare
