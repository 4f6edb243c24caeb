#pragma once

#include <QTemporaryDir>

// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder, so that no test
// touches the real home folder, and the session bus at none, so that no test
// reaches the user's.
class TestEnvironment {
public:
    TestEnvironment();
    QString home() const { return home_.path(); }

private:
    QTemporaryDir home_;
};
