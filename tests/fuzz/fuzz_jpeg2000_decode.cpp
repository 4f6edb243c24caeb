// A JPEG 2000 picture of an icon (a bare codestream, or a JP2 file): checked
// from its first bytes and whole as the launcher checks it, and decoded by
// openjpeg as the launcher decodes it when the check passes it. The check's
// bounds are what a decoding may cost; libFuzzer's limits for this target
// (options/jpeg2000_decode.options) are set from them, so any stream the
// check reads otherwise than the decoder, and that costs more, is a finding.

#include "platform/linux/icons/jpeg2000_codestream.h"
#include "platform/linux/icons/jpeg2000_picture.h"
#include "support/fuzz_support.h"

#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The largest picture an icon holds.
constexpr quint32 kLargestSide = 1024;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform::linux_impl;
    const QByteArray bytes = fuzz::Bytes(data, size);
    // Asked at the side its size marker declares, as a chunk of that size
    // would ask it: else the check refuses it for its size alone.
    const qsizetype start = bytes.indexOf(kJpeg2000CodestreamStart);
    if (start < 0 || bytes.size() - start < 20)
        return 0;
    const quint32 width = qFromBigEndian<quint32>(bytes.constData() + start + 8)
                          - qFromBigEndian<quint32>(bytes.constData() + start + 16);
    if (width == 0 || width > kLargestSide)
        return 0;
    const int side = int(width);
    const bool refusedFromHead = Jpeg2000RefusedFromHead(
        QByteArrayView(bytes).first(std::min(bytes.size(), kJpeg2000HeaderAllowanceBytes)), bytes.size(), side, 0);
    qint64 decodedPixels = 0;
    DecodeJpeg2000(bytes, side, 0, &decodedPixels);
    // What the first bytes refuse, the whole stream does.
    if (refusedFromHead && decodedPixels != 0) {
        std::fprintf(stderr, "refused from its first bytes, passed whole\n");
        std::abort();
    }
    return 0;
}
