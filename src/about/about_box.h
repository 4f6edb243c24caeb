#pragma once

#include <QDialog>

class Canvas;
class QLabel;
class MouseLabel;

// The About box: icon, name, version, the website link, the donation picture
// and the copyright. One instance at most, made on first use and gone once
// closed; shown modally by the About menu action.
class Wnd_AboutBox : public QDialog {
    Q_OBJECT
public:
    Wnd_AboutBox();

    // The open About box, or a new one (Wnd_AboutBox.Wnd_AboutBox).
    static Wnd_AboutBox* Shared();

    void _Layout();
    void CreateControls();
    void _CreateControls0();

    Canvas* Canvas1() const;
    QLabel* Label_Title() const;

    void Label_version_Opening();
    void Label_url_Opening();
    bool Label_url_MouseDown();
    void Label_url_MouseEnter();
    void Label_url_MouseExit();
    void Label_Copyright_Opening();
    bool Canvas2_MouseDown();
    void Canvas2_MouseEnter();
    void Canvas2_MouseExit();
    void Event_Opening();

private:
    QLabel* Label_version() const;
    MouseLabel* Label_url() const;
    QLabel* Label_Copyright() const;
    Canvas* Canvas2() const;
};
