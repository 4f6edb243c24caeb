#include "platform/desktop/keyboard_state.h"

#include <QGuiApplication>

namespace platform {
namespace {

class QtKeyboardState final : public KeyboardState {
public:
    // Option stands for Alt here.
    bool optionKeyDown() override
    {
        return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    }
};

} // namespace

template <>
KeyboardState& defaultImplementation<KeyboardState>()
{
    static QtKeyboardState state;
    return state;
}

} // namespace platform
