#include "platform/linux/icons/jpeg2000_picture.h"

#include "platform/linux/icons/jpeg2000_codestream.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include <openjpeg.h>

namespace platform::linux_impl {

namespace {

const QByteArrayView kJp2Signature("\0\0\0\x0cjP  \r\n\x87\n", 12);

// How much larger than the size asked the smallest resolution a stream can
// be decoded at may be: twice, as a picture of the next size up would be,
// and up to 256 pixels whatever the size asked.
constexpr quint64 kMaxOversize = 2;
constexpr quint64 kAlwaysDecodedSide = 256;

// The compressed picture is never larger than its raw pixels.
qsizetype maxStreamBytes(int side)
{
    return qsizetype(side) * side * 4 + kJpeg2000HeaderAllowanceBytes;
}

// The boxes of a JP2 file (or of a box holding boxes), in order: calls
// `visit` with each box's type and contents until it returns true. False
// when the boxes are malformed before that. With `head` (the file's first
// bytes), a box that runs past them is visited with the part they hold.
template <typename Visit>
bool forEachBox(QByteArrayView data, Visit visit, bool head = false)
{
    qsizetype at = 0;
    while (data.size() - at >= 8) {
        quint64 length = qFromBigEndian<quint32>(data.data() + at);
        const QByteArrayView type = data.sliced(at + 4, 4);
        qsizetype header = 8;
        if (length == 1) { // a 64-bit length follows the type
            if (data.size() - at < 16)
                return {};
            length = qFromBigEndian<quint64>(data.data() + at + 8);
            header = 16;
        } else if (length == 0) { // the last box runs to the end
            length = quint64(data.size() - at);
        }
        if (head && length > quint64(data.size() - at))
            length = quint64(data.size() - at);
        if (length < quint64(header) || length > quint64(data.size() - at))
            return false;
        if (visit(type, data.sliced(at + header, qsizetype(length) - header)))
            return true;
        at += qsizetype(length);
    }
    return false;
}

// The codestream: the stream itself, or a JP2 file's from the start of its
// codestream box's contents to the end of the file (of the first bytes, with
// `head`), as the decoder reads it: past the box's end too. Empty when
// there is none.
QByteArrayView codestreamOf(QByteArrayView data, bool head)
{
    if (data.startsWith(kJpeg2000CodestreamStart))
        return data;
    if (!data.startsWith(kJp2Signature))
        return {};
    QByteArrayView codestream;
    forEachBox(
        data,
        [&](QByteArrayView type, QByteArrayView contents) {
            if (type != "jp2c")
                return false;
            codestream = data.sliced(contents.data() - data.data());
            return true;
        },
        head);
    return codestream;
}

// Whether a JP2 file's header asks for a picture shown as decoded: its
// colour space sRGB or grey, or an ICC profile (sYCC, CMYK and the rest
// would need converting, so they are refused before decoding), and no
// palette of more columns than a picture may hold components (the decoder
// makes each column a component of the picture's size: 255 of them took
// 1 GB at 1,024 pixels). A bare codestream has no such header.
bool jp2HeaderShown(QByteArrayView data)
{
    if (!data.startsWith(kJp2Signature))
        return true;
    constexpr quint32 kSrgb = 16, kGrey = 17;
    bool shown = true;
    bool colourRead = false; // the first colr box is the one that counts
    // Every header box before the codestream, as the decoder reads each.
    forEachBox(data, [&](QByteArrayView type, QByteArrayView contents) {
        if (type != "jp2h")
            return type == "jp2c";
        forEachBox(contents, [&](QByteArrayView inner, QByteArrayView box) {
            if (inner == "pclr") { // its entries (two bytes), then its columns
                shown = shown && box.size() >= 3 && uchar(box[2]) <= kJpeg2000MaxComponents;
            } else if (inner == "colr" && !colourRead) {
                colourRead = true;
                // Its method (1: an enumerated colour space, four bytes after
                // precedence and approximation), else a profile.
                if (box.size() < 3 || (box[0] == 1 && box.size() < 7)) {
                    shown = false;
                } else if (box[0] == 1) {
                    const quint32 space = qFromBigEndian<quint32>(box.data() + 3);
                    shown = shown && (space == kSrgb || space == kGrey);
                }
            }
            return !shown;
        });
        return !shown;
    });
    return shown;
}

// Reads from memory for libopenjp2.
struct MemoryReader {
    QByteArrayView data;
    qsizetype at = 0;

    static OPJ_SIZE_T read(void* buffer, OPJ_SIZE_T count, void* self)
    {
        auto* reader = static_cast<MemoryReader*>(self);
        const qsizetype left = reader->data.size() - reader->at;
        if (left <= 0)
            return OPJ_SIZE_T(-1); // the end
        const qsizetype taken = qsizetype(std::min<quint64>(quint64(left), count));
        std::memcpy(buffer, reader->data.data() + reader->at, size_t(taken));
        reader->at += taken;
        return OPJ_SIZE_T(taken);
    }
    static OPJ_OFF_T skip(OPJ_OFF_T count, void* self)
    {
        auto* reader = static_cast<MemoryReader*>(self);
        const qsizetype target = qsizetype(std::clamp<qint64>(reader->at + count, 0, reader->data.size()));
        const OPJ_OFF_T skipped = target - reader->at;
        reader->at = target;
        return skipped;
    }
    static OPJ_BOOL seek(OPJ_OFF_T position, void* self)
    {
        auto* reader = static_cast<MemoryReader*>(self);
        if (position < 0 || position > reader->data.size())
            return OPJ_FALSE;
        reader->at = qsizetype(position);
        return OPJ_TRUE;
    }
};

void ignoreMessage(const char*, void*) {}

struct CodecFree {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamFree {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageFree {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// A sample scaled to 8 bits.
int eightBits(OPJ_INT32 value, const opj_image_comp_t& component)
{
    const int precision = int(component.prec);
    qint64 v = value;
    if (component.sgnd)
        v += qint64(1) << (precision - 1);
    v = std::clamp<qint64>(v, 0, (qint64(1) << precision) - 1);
    return precision >= 8 ? int(v >> (precision - 8)) : int(v * 255 / ((1 << precision) - 1));
}

// Whether pictures of that colour space are shown as decoded.
bool colourSpaceShown(OPJ_COLOR_SPACE space)
{
    return space != OPJ_CLRSPC_SYCC && space != OPJ_CLRSPC_EYCC && space != OPJ_CLRSPC_CMYK;
}

// The decoded components as an ARGB picture: grey or RGB, with alpha when
// there is a fourth (or second) component or one marked as alpha.
QImage toImage(const opj_image_t& image, quint64 width)
{
    const int count = int(image.numcomps);
    if (count < 1 || count > kJpeg2000MaxComponents || !colourSpaceShown(image.color_space))
        return {};
    const opj_image_comp_t* components = image.comps;
    for (int c = 0; c < count; ++c) {
        const opj_image_comp_t& component = components[c];
        if (!component.data || component.w != width || component.h != width || component.dx != 1 || component.dy != 1
            || component.prec < 1 || int(component.prec) > kJpeg2000MaxPrecision)
            return {};
    }
    int alpha = -1;
    for (int c = 0; c < count; ++c)
        if (components[c].alpha)
            alpha = c;
    if (alpha < 0 && (count == 2 || count == 4))
        alpha = count - 1;
    int colour[3];
    int colours = 0;
    for (int c = 0; c < count && colours < 3; ++c)
        if (c != alpha)
            colour[colours++] = c;
    // Grey or RGB: an alpha component alone, or two colour components, is no picture.
    if ((colours != 1 && colours != 3) || (alpha >= 0 ? count - 1 : count) != colours)
        return {};
    if (colours == 1)
        colour[1] = colour[2] = colour[0];

    // Premultiplied already, as the picture is scaled and drawn.
    QImage picture(static_cast<int>(width), static_cast<int>(width), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull())
        return {};
    // Unsigned 8-bit samples, as icons have, are only clamped: the general
    // scaling below was a tenth of a decode's time.
    bool eightBitSamples = true;
    for (int c = 0; c < count; ++c)
        eightBitSamples = eightBitSamples && components[c].prec == 8 && !components[c].sgnd;
    const OPJ_INT32* red = components[colour[0]].data;
    const OPJ_INT32* green = components[colour[1]].data;
    const OPJ_INT32* blue = components[colour[2]].data;
    const OPJ_INT32* opacity = alpha >= 0 ? components[alpha].data : nullptr;
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        const qsizetype row = qsizetype(y) * picture.width();
        for (int x = 0; x < picture.width(); ++x) {
            const qsizetype at = row + x;
            QRgb pixel;
            if (eightBitSamples) {
                const auto byte = [](OPJ_INT32 value) { return std::clamp<OPJ_INT32>(value, 0, 255); };
                pixel = qRgba(byte(red[at]), byte(green[at]), byte(blue[at]), opacity ? byte(opacity[at]) : 255);
            } else {
                const auto sample = [&](int c) { return eightBits(components[c].data[at], components[c]); };
                pixel = qRgba(sample(colour[0]), sample(colour[1]), sample(colour[2]), alpha >= 0 ? sample(alpha) : 255);
            }
            line[x] = qPremultiply(pixel);
        }
    }
    return picture;
}

enum class HeaderVerdict { Passed, Refused, Untold };

// The checks made from a picture's headers before anything is decoded, on
// the whole picture of `streamBytes` bytes, or on its first bytes (`head`):
// these refuse it only by what holds for the whole, and tell nothing when
// they end before its main header does. `fewestLevels`, when given, is set
// to the fewest decomposition levels its coding styles name.
HeaderVerdict checkHeaders(QByteArrayView data, bool head, qsizetype streamBytes, int side, int atLeast,
                           int* fewestLevels = nullptr)
{
    if (side < 1 || streamBytes > maxStreamBytes(side) || !jp2HeaderShown(data))
        return HeaderVerdict::Refused;
    const QByteArrayView codestream = codestreamOf(data, head);
    std::optional<CodestreamHeaders> declared;
    if (head) {
        MainHeaderReading main = ReadMainCodestreamHeader(codestream);
        if (!main.whole)
            return HeaderVerdict::Untold;
        declared = main.declared;
    } else {
        declared = ReadCodestreamHeaders(codestream);
    }
    if (!declared || declared->width != quint64(side) || declared->height != quint64(side))
        return HeaderVerdict::Refused;
    const int levels = declared->fewestLevels;
    if (fewestLevels)
        *fewestLevels = levels;
    // A stream of few levels decodes nothing smaller than its lowest
    // resolution: refused when that is far larger than the size asked.
    const quint64 lowestSide = (quint64(side) + (quint64(1) << levels) - 1) >> levels;
    if (atLeast > 0 && lowestSide > std::max(quint64(atLeast) * kMaxOversize, kAlwaysDecodedSide))
        return HeaderVerdict::Refused;
    return HeaderVerdict::Passed;
}

} // namespace

bool IsJpeg2000(QByteArrayView data)
{
    return data.startsWith(kJp2Signature) || data.startsWith(kJpeg2000CodestreamStart);
}

bool Jpeg2000RefusedFromHead(QByteArrayView head, qsizetype streamBytes, int side, int atLeast)
{
    return checkHeaders(head, true, streamBytes, side, atLeast) == HeaderVerdict::Refused;
}

QImage DecodeJpeg2000(QByteArrayView data, int side, int atLeast, qint64* decodedPixels)
{
    if (decodedPixels)
        *decodedPixels = 0;
    int levels = 0;
    if (checkHeaders(data, false, data.size(), side, atLeast, &levels) != HeaderVerdict::Passed)
        return {};

    const bool bare = data.startsWith(kJpeg2000CodestreamStart);
    const std::unique_ptr<opj_codec_t, CodecFree> codec(opj_create_decompress(bare ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
    if (!codec)
        return {};
    opj_set_info_handler(codec.get(), ignoreMessage, nullptr);
    opj_set_warning_handler(codec.get(), ignoreMessage, nullptr);
    opj_set_error_handler(codec.get(), ignoreMessage, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // Strict: a truncated stream is damaged rather than decoded in part.
    if (!opj_setup_decoder(codec.get(), &parameters) || !opj_decoder_set_strict_mode(codec.get(), OPJ_TRUE)
        || !opj_codec_set_threads(codec.get(), 0)) // icons are decoded in parallel already
        return {};

    MemoryReader reader{data};
    const std::unique_ptr<opj_stream_t, StreamFree> stream(opj_stream_create(64 * 1024, OPJ_TRUE));
    if (!stream)
        return {};
    opj_stream_set_user_data(stream.get(), &reader, nullptr);
    opj_stream_set_user_data_length(stream.get(), OPJ_UINT64(data.size()));
    opj_stream_set_read_function(stream.get(), MemoryReader::read);
    opj_stream_set_skip_function(stream.get(), MemoryReader::skip);
    opj_stream_set_seek_function(stream.get(), MemoryReader::seek);

    opj_image_t* header = nullptr;
    const bool headerRead = opj_read_header(stream.get(), codec.get(), &header);
    const std::unique_ptr<opj_image_t, ImageFree> image(header);
    if (!headerRead || !image || image->x1 - image->x0 != OPJ_UINT32(side) || image->y1 - image->y0 != OPJ_UINT32(side)
        || !colourSpaceShown(image->color_space))
        return {};

    // Each level left out halves the side: stop at the last that still covers
    // the size asked, and at the fewest levels a coding style names. The
    // decoder checks the reduction against the main header's styles alone,
    // then fails on a tile-part's style of fewer levels.
    OPJ_UINT32 reduce = 0;
    while (atLeast > 0 && reduce < OPJ_UINT32(levels) && (side >> (reduce + 1)) >= atLeast) {
        if (!opj_set_decoded_resolution_factor(codec.get(), reduce + 1)) {
            opj_set_decoded_resolution_factor(codec.get(), reduce); // a failed call leaves its factor set
            break;
        }
        ++reduce;
    }
    const quint64 decodedSide = (quint64(side) + (quint64(1) << reduce) - 1) >> reduce;
    if (decodedPixels)
        *decodedPixels = qint64(decodedSide * decodedSide);
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return {};
    return toImage(*image, decodedSide);
}

} // namespace platform::linux_impl
