#include "support/doubles.h"

bool LogCapture::contains(const QString& fragment) const
{
    return count(fragment) > 0;
}

int LogCapture::count(const QString& fragment) const
{
    int n = 0;
    for (const QString& line : lines)
        n += line.contains(fragment) ? 1 : 0;
    return n;
}

platform::CommandResult FakeCommandRunner::run(const QStringList& arguments)
{
    calls.append(arguments);
    return answer ? answer(arguments) : platform::CommandResult{1, QString()};
}

platform::DialogButton FakeDialogs::showModal(const platform::MessageDialogRequest& request)
{
    shown.append(request);
    return nextAnswers.isEmpty() ? platform::DialogButton::Cancel : nextAnswers.dequeue();
}
