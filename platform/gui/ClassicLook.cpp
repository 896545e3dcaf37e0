// The class library's look for the controls Qt draws: the "Windows" style (sunken 2-pixel
// frames, the default button's black frame, dotted focus rectangles), the classic scheme's
// colours and the suite's default font, so that native controls sit beside the suite's own
// drawn ones as on the original desktop.
#include "platform/gui/WinControl_p.h"

#include "platform/gfx/Canvas_p.h"
#include "platform/gfx/Font.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// Qt's "Windows" style, with the default button's frame in the window frame colour (black)
// as the class library draws it; Qt draws it in the dark shadow's grey.
class ClassicStyle : public QProxyStyle {
public:
    explicit ClassicStyle(QStyle* Base) : QProxyStyle(Base) {}

    void drawPrimitive(PrimitiveElement Element, const QStyleOption* Option, QPainter* Painter,
                       const QWidget* Widget) const override {
        if (Element != PE_FrameDefaultButton) {
            QProxyStyle::drawPrimitive(Element, Option, Painter, Widget);
            return;
        }
        Painter->setPen(CanvasPrivate::ToQColor(clWindowFrame));
        Painter->setBrush(Qt::NoBrush);
        Painter->drawRect(Option->rect.adjusted(0, 0, -1, -1));
    }
};

QPalette ClassicPalette() {
    using CanvasPrivate::ToQColor;
    QPalette P;
    const struct {
        QPalette::ColorRole Role;
        TColor Color;
    } Roles[] = {
        {QPalette::Window, clBtnFace},        {QPalette::WindowText, clWindowText},
        {QPalette::Base, clWindow},           {QPalette::AlternateBase, clBtnFace},
        {QPalette::Text, clWindowText},       {QPalette::Button, clBtnFace},
        {QPalette::ButtonText, clBtnText},    {QPalette::BrightText, clBtnHighlight},
        {QPalette::Light, clBtnHighlight},    {QPalette::Midlight, cl3DLight},
        {QPalette::Mid, clBtnShadow},         {QPalette::Dark, clBtnShadow},
        {QPalette::Shadow, cl3DDkShadow},     {QPalette::Highlight, clHighlight},
        {QPalette::HighlightedText, clHighlightText}, {QPalette::ToolTipBase, clInfoBk},
        {QPalette::ToolTipText, clInfoText},  {QPalette::PlaceholderText, clGrayText},
        {QPalette::Link, clHotLight},
    };
    for (const auto& Each : Roles)
        P.setColor(Each.Role, ToQColor(Each.Color));
    for (const auto Role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        P.setColor(QPalette::Disabled, Role, ToQColor(clGrayText));
    return P;
}

} // namespace

namespace GuiPrivate {

void InstallClassicLook() {
    // A Qt without the style keeps its default one.
    if (QStyle* Windows = QStyleFactory::create(QStringLiteral("Windows")))
        QApplication::setStyle(new ClassicStyle(Windows));
    QApplication::setPalette(ClassicPalette());
    QApplication::setFont(CanvasPrivate::ToQFont(TFont()));
}

void ApplyFont(QWidget* Widget, const TFont& Font) {
    Widget->setFont(CanvasPrivate::ToQFont(Font));
    QPalette P = Widget->palette();
    const QColor Color = CanvasPrivate::ToQColor(Font.Color());
    // The text roles only: a combo box's arrow stays in the button text colour.
    const bool Button = qobject_cast<QAbstractButton*>(Widget) != nullptr;
    for (const auto Group : {QPalette::Active, QPalette::Inactive}) {
        P.setColor(Group, QPalette::WindowText, Color);
        P.setColor(Group, QPalette::Text, Color);
        if (Button)
            P.setColor(Group, QPalette::ButtonText, Color);
    }
    Widget->setPalette(P);
}

} // namespace GuiPrivate
