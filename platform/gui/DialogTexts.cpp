#include "platform/gui/DialogTexts_p.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QStringList>
#include <QStyledItemDelegate>

namespace GuiPrivate {
namespace {

// The file model's columns: name, size, type, date.
constexpr int SizeColumn = 1, TypeColumn = 2, DateColumn = 3;

class TFileTexts : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& Index, int Role) const override {
        QVariant Value = QIdentityProxyModel::data(Index, Role);
        const auto* Files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (Role != Qt::DisplayRole || !Files || Value.toString().isEmpty())
            return Value;
        const QModelIndex Source = mapToSource(Index);
        switch (Index.column()) {
        case SizeColumn:
            return Files->isDir(Source) ? Value : QLocale().formattedDataSize(Files->size(Source));
        case TypeColumn:
            return Files->isDir(Source) ? QVariant(QStringLiteral("Pasta")) : Value;
        case DateColumn:
            return QLocale().toString(Files->lastModified(Source), QLocale::ShortFormat);
        default:
            return Value;
        }
    }
};

// Draws the style list's names in Portuguese; the list's model keeps the font's own.
class TStyleTexts : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& Value, const QLocale&) const override {
        return FontStyleInOurLanguage(Value.toString());
    }
};

} // namespace

QString FontStyleInOurLanguage(const QString& Style) {
    QStringList Words = Style.split(u' ', Qt::SkipEmptyParts);
    for (QString& Word : Words) {
        // Qt's own translations name the styles; "Regular" is what they call "Normal".
        const QByteArray Latin = (Word == u"Regular" ? QStringLiteral("Normal") : Word).toLatin1();
        Word = QCoreApplication::translate("QFontDatabase", Latin.constData());
    }
    return Words.join(u' ');
}

void ShowFileListInOurLanguage(QFileDialog& Dialog) {
    Dialog.setProxyModel(new TFileTexts(&Dialog));
}

void ShowFontStylesInOurLanguage(QFontDialog& Dialog) {
    // The dialog's lists and boxes in the order it makes them: face, style, size.
    const QList<QListView*> Lists = Dialog.findChildren<QListView*>();
    const QList<QLineEdit*> Boxes = Dialog.findChildren<QLineEdit*>();
    if (Lists.size() < 2 || Boxes.size() < 2)
        return;
    Lists[1]->setItemDelegate(new TStyleTexts(Lists[1]));
    // The style box is read-only: the dialog writes the chosen style's name there and never
    // reads it back.
    QLineEdit* Box = Boxes[1];
    if (!Box->isReadOnly())
        return;
    const auto Translate = [Box] {
        const QString Shown = FontStyleInOurLanguage(Box->text());
        if (Shown != Box->text())
            Box->setText(Shown);
    };
    QObject::connect(Box, &QLineEdit::textChanged, Box, Translate);
    Translate();
}

} // namespace GuiPrivate
