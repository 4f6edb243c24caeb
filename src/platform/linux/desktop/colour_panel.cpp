#include "platform/desktop/colour_panel.h"

#include <QColorDialog>
#include <QPointer>

namespace platform {
namespace {

class QtColourPanel final : public ColourPanel {
public:
    bool isVisible() const override { return panel_ && panel_->isVisible(); }
    void close() override
    {
        if (panel_)
            panel_->close();
    }
    QColorDialog* dialog() override
    {
        if (!panel_) {
            panel_ = new QColorDialog();
            panel_->setOption(QColorDialog::ShowAlphaChannel, true);
            panel_->setOption(QColorDialog::NoButtons, true);
            panel_->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        return panel_;
    }

private:
    QPointer<QColorDialog> panel_;
};

} // namespace

template <>
ColourPanel& defaultImplementation<ColourPanel>()
{
    static QtColourPanel panel;
    return panel;
}

} // namespace platform
