#include "platform/desktop/screen.h"

#include "platform/core/errors.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {
namespace {

class QtScreens final : public Screens {
public:
    QRectF mainScreenFrame() override
    {
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (!primary)
            throw NilObjectError(QStringLiteral("There is no main screen"));
        return QRectF(primary->geometry());
    }

    double mainScreenPixelRatio() override
    {
        const QScreen* primary = QGuiApplication::primaryScreen();
        return primary ? primary->devicePixelRatio() : 1.0;
    }

    QList<QRect> screens() override
    {
        QList<QRect> frames;
        // Qt lists the primary screen first.
        for (const QScreen* screen : QGuiApplication::screens())
            frames.append(screen->geometry());
        return frames;
    }
};

} // namespace

template <>
Screens& defaultImplementation<Screens>()
{
    static QtScreens screens;
    return screens;
}

} // namespace platform
