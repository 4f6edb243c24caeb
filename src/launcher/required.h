#pragma once

#include "platform/core/errors.h"

#include <QString>

// Uses a control or menu item that must be there: a missing one raises the
// framework's nil-object error, as any use of an empty reference does.
template <class T>
T& Required(T* object, const char* name)
{
    if (!object)
        throw NilObjectError(QString::fromLatin1(name) + QStringLiteral(" is nil"));
    return *object;
}
