// Windows' message box on Qt: the icon beside the text, the buttons centred below in Windows'
// order, the default button, Escape for the cancelling one; the text in lines the box holds.
#include "platform/gui/MessageBoxWindow_p.h"

#include "platform/gui/DialogService.h"
#include "platform/gui/WinControl_p.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr int IconSide = 32;
constexpr int ButtonWidth = 75;

bool IconOf(std::uint32_t Flags, QStyle::StandardPixmap& Icon) {
    switch (Flags & MB_ICONMASK) {
    case MB_ICONSTOP: Icon = QStyle::SP_MessageBoxCritical; return true;
    case MB_ICONQUESTION: Icon = QStyle::SP_MessageBoxQuestion; return true;
    case MB_ICONWARNING: Icon = QStyle::SP_MessageBoxWarning; return true;
    case MB_ICONINFORMATION: Icon = QStyle::SP_MessageBoxInformation; return true;
    default: return false;
    }
}

class MessageBoxWindow : public QDialog {
public:
    MessageBoxWindow(const TMessageBoxRequest& Request, QWidget* Owner)
        : QDialog(Owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), FAnswer(DefaultAnswer(Request.Flags)) {
        setWindowTitle(GuiPrivate::ToQString(MessageBoxCaption(Request)));
        setModal(true);
        const std::vector<int> Ids = MessageBoxButtons(Request.Flags);
        // Escape answers Cancel where there is one, and OK on a lone OK box; a box without
        // either (Yes/No) has to be answered.
        for (const int Id : Ids)
            if (Id == IDCANCEL || (Ids.size() == 1 && Id == IDOK))
                FEscape = Id;

        auto* All = new QVBoxLayout(this);
        All->setSizeConstraint(QLayout::SetFixedSize);
        auto* Top = new QHBoxLayout;
        All->addLayout(Top);
        QStyle::StandardPixmap Which{};
        int Beside = 0;
        if (IconOf(Request.Flags, Which)) {
            auto* Icon = new QLabel(this);
            Icon->setPixmap(style()->standardIcon(Which, nullptr, this).pixmap(IconSide, IconSide));
            Icon->setFixedSize(IconSide, IconSide);
            Top->addWidget(Icon, 0, Qt::AlignTop);
            Beside = IconSide + Top->spacing();
        }
        FText = new QLabel(this);
        FText->setTextFormat(Qt::PlainText); // never read as markup
        FText->setWordWrap(false);           // the lines are ours
        FText->setTextInteractionFlags(Qt::NoTextInteraction);
        Top->addWidget(FText, 1, Qt::AlignLeft | Qt::AlignVCenter);
        SetText(GuiPrivate::ToQString(Request.Text), Beside, All);

        auto* Row = new QHBoxLayout;
        All->addLayout(Row);
        Row->addStretch();
        for (const int Id : Ids) {
            auto* Button = new QPushButton(GuiPrivate::ToQString(MessageBoxButtonText(Id)), this);
            Button->setMinimumWidth(ButtonWidth);
            Button->setAutoDefault(true);
            QObject::connect(Button, &QPushButton::clicked, this, [this, Id] {
                FAnswer = Id;
                QDialog::accept();
            });
            if (Id == DefaultAnswer(Request.Flags)) {
                Button->setDefault(true);
                Button->setFocus();
            }
            Row->addWidget(Button);
        }
        Row->addStretch();
    }

    int Answer() const { return FAnswer; }

    // Whoever ends the box from outside (the application ending its loops) gets the cancelling
    // answer, or the default one where there is none.
    void reject() override {
        if (FEscape != 0)
            FAnswer = FEscape;
        QDialog::reject();
    }

protected:
    void keyPressEvent(QKeyEvent* Event) override {
        if (Event->key() == Qt::Key_Escape && FEscape == 0) {
            Event->accept();
            return;
        }
        QDialog::keyPressEvent(Event);
    }

    void closeEvent(QCloseEvent* Event) override {
        if (FEscape == 0) {
            Event->ignore(); // as Windows greys out the close box of a box without Cancel
            return;
        }
        QDialog::closeEvent(Event);
    }

private:
    // The lines may take five eighths of the screen's width; a text that would then run past
    // the screen's height takes its whole width.
    void SetText(const QString& Text, int Beside, QVBoxLayout* All) {
        const QScreen* S = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        const QRect Area = S ? S->availableGeometry() : QRect(0, 0, 1024, 768);
        const QMargins M = All->contentsMargins();
        const int Frame = M.left() + M.right() + Beside;
        const QFontMetrics Metrics(FText->font());
        const int Spare = M.top() + M.bottom() + 4 * Metrics.lineSpacing() + 40; // buttons and gaps
        QStringList Lines;
        for (const int Width : {Area.width() * 5 / 8 - Frame, Area.width() - 2 * Frame}) {
            Lines = WrapMessageText(Text, Metrics, std::max(Width, Metrics.averageCharWidth()));
            if (Metrics.lineSpacing() * Lines.size() + Spare <= Area.height())
                break;
        }
        FText->setText(Lines.join(u'\n'));
        // The title shows whole too, as far as the screen allows.
        const QFontMetrics Title(QApplication::font("QMdiSubWindowTitleBar"));
        FText->setMinimumWidth(std::min(Title.horizontalAdvance(windowTitle()) + 50, Area.width()) - Frame);
    }

    QLabel* FText = nullptr;
    int FAnswer = IDOK;
    int FEscape = 0;
};

} // namespace

QStringList WrapMessageText(const QString& Text, const QFontMetrics& Metrics, int Width) {
    QString Source = Text;
    Source.remove(u'\r');
    QStringList Lines;
    for (const QString& Paragraph : Source.split(u'\n')) {
        if (Paragraph.isEmpty()) {
            Lines << QString();
            continue;
        }
        qsizetype Start = 0;
        while (Start < Paragraph.size()) {
            qsizetype End = Start, LastBlank = -1;
            while (End < Paragraph.size()) {
                if (Paragraph[End] == u' ')
                    LastBlank = End;
                if (End > Start && Metrics.horizontalAdvance(Paragraph.mid(Start, End - Start + 1)) > Width)
                    break;
                ++End;
            }
            // At the last blank that fits; a word wider than the line breaks where it ends.
            if (End < Paragraph.size() && Paragraph[End] != u' ' && LastBlank > Start)
                End = LastBlank;
            QString Line = Paragraph.mid(Start, End - Start);
            while (Line.endsWith(u' '))
                Line.chop(1);
            Lines << Line;
            Start = End;
            while (Start < Paragraph.size() && Paragraph[Start] == u' ')
                ++Start;
        }
    }
    return Lines;
}

int RunMessageBoxWindow(const TMessageBoxRequest& Request, QWidget* Owner) {
    MessageBoxWindow Box(Request, Owner);
    Box.exec();
    return Box.Answer();
}
