#pragma once

#include <QAbstractButton>
#include <functional>

// An on/off switch. Its action runs only when the user flips it; a state set
// by the program never runs it.
class SwitchControl : public QAbstractButton {
    Q_OBJECT
public:
    explicit SwitchControl(QWidget* parent = nullptr);

    bool value() const { return isChecked(); }
    // Sets the state without running the action.
    void setValue(bool on);

    std::function<void()> onAction;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
};
