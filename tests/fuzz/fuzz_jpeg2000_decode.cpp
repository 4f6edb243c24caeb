// A JPEG 2000 picture of an icon (a bare codestream, or a JP2 file): checked
// from its first bytes and whole as the launcher checks it, and decoded by
// openjpeg as the launcher decodes it when the check passes it, at each size
// the launcher asks a picture of that side for: whole (the icon's own copy),
// and the grid's cells at pixel ratio 1 and 2, decoded only down to the
// resolution that covers them. The check's bounds are what a decoding may
// cost; libFuzzer's limits for this target (options/jpeg2000_decode.options)
// are set from the costliest picture it passes, so any stream the check
// reads otherwise than the decoder, and that costs more, is a finding; so is
// a picture decoded whole that fails at a size the check passes it for.

#include "launcher/page_grid.h"
#include "platform/linux/icons/jpeg2000_codestream.h"
#include "platform/linux/icons/jpeg2000_picture.h"
#include "support/fuzz_support.h"

#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The sides of an icon's picture types that may hold JPEG 2000: powers of
// two from 16 to 1,024 pixels.
bool iconSide(quint32 side)
{
    return side >= 16 && side <= 1024 && (side & (side - 1)) == 0;
}

// The pixels the launcher asks a picture for, whatever its side (an icon
// holding only that picture has it drawn at every size): 0, the whole
// picture, then each cell side of the grid at pixel ratio 1 and 2.
std::vector<int> askedSizes()
{
    std::vector<int> sizes{0};
    for (const int ratio : {1, 2})
        for (const qint64 side : page_grid::kCellSides)
            sizes.push_back(int(side) * ratio);
    return sizes;
}

[[noreturn]] void finding(const char* what, int atLeast)
{
    std::fprintf(stderr, "%s (%d pixels asked; 0: whole)\n", what, atLeast);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace platform::linux_impl;
    static const std::vector<int> sizes = askedSizes();
    const QByteArray bytes = fuzz::Bytes(data, size);
    // Asked at the side its size marker declares, as a chunk of that size
    // would ask it: else the check refuses it for its size alone.
    const qsizetype start = bytes.indexOf(kJpeg2000CodestreamStart);
    if (start < 0 || bytes.size() - start < 20)
        return 0;
    const quint32 width = qFromBigEndian<quint32>(bytes.constData() + start + 8)
                          - qFromBigEndian<quint32>(bytes.constData() + start + 16);
    if (!iconSide(width))
        return 0;
    const int side = int(width);
    const QByteArrayView head = QByteArrayView(bytes).first(std::min(bytes.size(), kJpeg2000HeaderAllowanceBytes));
    bool decodedWhole = false;
    for (const int atLeast : sizes) {
        const bool refusedFromHead = Jpeg2000RefusedFromHead(head, bytes.size(), side, atLeast);
        qint64 decodedPixels = 0;
        const QImage picture = DecodeJpeg2000(bytes, side, atLeast, &decodedPixels);
        if (refusedFromHead && decodedPixels != 0)
            finding("refused from its first bytes, passed whole", atLeast);
        if (!picture.isNull() && qint64(picture.width()) * picture.height() != decodedPixels)
            finding("decoded at another size than the decoder was asked for", atLeast);
        if (atLeast == 0)
            decodedWhole = !picture.isNull();
        else if (decodedWhole && decodedPixels != 0 && picture.isNull())
            finding("decoded whole, failed at a size the check passed it for", atLeast);
    }
    return 0;
}
