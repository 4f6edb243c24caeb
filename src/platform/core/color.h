#pragma once

#include <QColor>
#include <cstdint>

// The program's colour: red, green and blue bytes and an alpha byte that is a
// transparency (0 opaque, 255 invisible). Qt's QColor uses an opacity; the two
// conversions below are the only place where one becomes the other.
struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;

    static Color rgb(int r, int g, int b, int transparency = 0)
    {
        return Color{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                     static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(transparency)};
    }

    QColor toQColor() const { return QColor(red, green, blue, 255 - alpha); }

    static Color fromQColor(const QColor& c)
    {
        return rgb(c.red(), c.green(), c.blue(), 255 - c.alpha());
    }

    friend bool operator==(const Color&, const Color&) = default;
};
