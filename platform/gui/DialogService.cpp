// Message boxes as Windows shows them (MessageBoxWindow.cpp), owned by the active form. The
// common dialogs are Qt's own widgets (the same on every desktop, so the checks the components
// make after them behave alike).
#include "platform/gui/DialogService.h"

#include "platform/gfx/Canvas_p.h"
#include "platform/gui/Application.h"
#include "platform/gui/DialogTexts_p.h"
#include "platform/gui/Form.h"
#include "platform/gui/MessageBoxWindow_p.h"
#include "platform/gui/Screen.h"
#include "platform/gui/WinControl_p.h"
#include "platform/rtl/Paths.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

TDialogScript& Script() {
    static TDialogScript Current;
    return Current;
}

TMessageBoxHandler& Saved() {
    static TMessageBoxHandler Previous;
    return Previous;
}

bool& Installed() {
    static bool Flag = false;
    return Flag;
}

// A dialog is a modal window: whatever held the mouse lets it go first, as Win32 sends
// WM_CANCELMODE. A scripted answer does the same, so tests see what a user's box does.
void CancelCapture() {
    if (TControl* Holder = GuiPrivate::CaptureControl())
        Holder->Perform(WM_CANCELMODE);
}

// Gives the window the dialog is owned by.
QWidget* PrepareModal(TCustomForm* Owner = nullptr) {
    CancelCapture();
    if (!Owner && Screen)
        Owner = Screen->ActiveForm();
    return Owner ? Owner->Widget() : nullptr;
}

int ShowBox(const TMessageBoxRequest& Request) {
    CancelCapture();
    if (const auto& S = Script())
        return S(Request);
    return RunMessageBoxWindow(Request, PrepareModal());
}

TFileDialogScript& FileScript() {
    static TFileDialogScript Current;
    return Current;
}

TColorDialogScript& ColorScript() {
    static TColorDialogScript Current;
    return Current;
}

TFontDialogScript& FontScript() {
    static TFontDialogScript Current;
    return Current;
}

TFolderDialogScript& FolderScript() {
    static TFolderDialogScript Current;
    return Current;
}

// The OS folder of a suite name, or "" when it names no existing folder.
QString HostFolder(const AnsiString& Name) {
    std::string Host;
    if (Name.empty() || !TryHostPath(Name, Host))
        return QString();
    const QString Folder = QString::fromStdString(Host);
    return QFileInfo(Folder).isDir() ? Folder : QString();
}

AnsiString SuiteName(const QString& HostName) {
    return FromHostPath(HostName.toStdString());
}

// "text|mask;mask|text|mask" as Qt's filters "text (mask mask)". Windows' "*.*" matches every
// name, Qt's only names with a dot, so it becomes "*". The dialog hides the masks Qt needs in
// the text, so the texts show as the programs wrote them.
QStringList QtFilters(const AnsiString& Filter) {
    QStringList Parts = GuiPrivate::ToQString(Filter).split(u'|');
    QStringList Result;
    for (qsizetype I = 0; I + 1 < Parts.size(); I += 2) {
        QStringList Masks = Parts[I + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& Mask : Masks) {
            Mask = Mask.trimmed();
            if (Mask == u"*.*")
                Mask = QStringLiteral("*");
        }
        Result << Parts[I] + QStringLiteral(" (") + Masks.join(u' ') + u')';
    }
    return Result;
}

// Qt opens its dialogs at the least size their widgets take, where the file list's columns are
// cut ("484...tes") and the font and colour lists are cramped: they open large enough for their
// texts to show whole, the screen permitting.
void SizeDialog(QDialog& Dialog) {
    QSize Size(760, 460);
    if (const QScreen* S = Dialog.screen())
        Size = Size.boundedTo(S->availableGeometry().size());
    Dialog.resize(Size.expandedTo(Dialog.minimumSizeHint()));
}

// The file list's columns show their texts whole, the name taking what is left, and the
// places beside it are as wide as their names, up to a third of the dialog.
void ShowFileColumns(QFileDialog& Dialog) {
    if (auto* List = Dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* Header = List->header();
        Header->setStretchLastSection(false);
        Header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int Column = 1; Column < Header->count(); ++Column)
            Header->setSectionResizeMode(Column, QHeaderView::ResizeToContents);
    }
    auto* Places = Dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    auto* Split = Dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!Places || !Split || Split->count() != 2)
        return;
    const int Frame = 2 * Places->frameWidth() + Places->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
    const int Wanted = std::min(Places->sizeHintForColumn(0) + Frame, Dialog.width() / 3);
    const QList<int> Sizes = Split->sizes();
    if (Wanted > Sizes[0])
        Split->setSizes({Wanted, Sizes[0] + Sizes[1] - Wanted});
}

TFileDialogAnswer RunFileDialog(const TFileDialogRequest& Request) {
    QFileDialog Dialog(PrepareModal(), GuiPrivate::ToQString(Request.Title), HostFolder(Request.InitialDir));
    Dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                      QFileDialog::DontConfirmOverwrite); // the component asks, in our words
    Dialog.setAcceptMode(Request.Kind == TFileDialogKind::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::AnyFile);
    const QStringList Filters = QtFilters(Request.Filter);
    if (!Filters.isEmpty()) {
        Dialog.setNameFilters(Filters);
        Dialog.selectNameFilter(Filters.value(std::clamp(Request.FilterIndex, 1, int(Filters.size())) - 1));
    }
    if (!Request.FileName.empty())
        Dialog.selectFile(GuiPrivate::ToQString(Request.FileName));
    GuiPrivate::ShowFileListInOurLanguage(Dialog);
    SizeDialog(Dialog);
    ShowFileColumns(Dialog);
    TFileDialogAnswer Answer;
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return Answer;
    Answer.Accepted = true;
    Answer.FileName = SuiteName(Dialog.selectedFiles().first());
    Answer.FilterIndex = int(Filters.indexOf(Dialog.selectedNameFilter())) + 1;
    return Answer;
}

QColor ToQColor(TColor Color) {
    return QColor(GetRValue(Color), GetGValue(Color), GetBValue(Color));
}

TColorDialogAnswer RunColorDialog(const TColorDialogRequest& Request) {
    // Qt's dialog always shows its custom part; the custom colours are Qt's program-wide ones.
    const int Slots = std::min(int(Request.CustomColors.size()), QColorDialog::customCount());
    for (int I = 0; I < Slots; ++I)
        QColorDialog::setCustomColor(I, ToQColor(Request.CustomColors[std::size_t(I)]));
    QColorDialog Dialog(ToQColor(Request.Color), PrepareModal());
    Dialog.setOption(QColorDialog::DontUseNativeDialog);
    SizeDialog(Dialog);
    TColorDialogAnswer Answer;
    if (Dialog.exec() != QDialog::Accepted)
        return Answer;
    const QColor Chosen = Dialog.selectedColor();
    Answer.Accepted = true;
    Answer.Color = RGB(std::uint8_t(Chosen.red()), std::uint8_t(Chosen.green()), std::uint8_t(Chosen.blue()));
    return Answer;
}

// Qt's font dialog has no colour: the colour asked for comes back as it was. It lists only
// installed faces, so it opens on the face the suite draws the asked one with (Liberation Sans
// for Arial); while the user leaves that face as it is, the answer keeps the name asked for,
// and a document's "Arial" stays "Arial" after a change of style or size alone.
TFontDialogAnswer RunFontDialog(const TFontDialogRequest& Request) {
    const QString Shown = CanvasPrivate::MapFontFamily(Request.Name);
    QFont Initial(Shown);
    Initial.setPointSize(std::max(Request.Size, 1));
    Initial.setBold(Request.Style.Contains(fsBold));
    Initial.setItalic(Request.Style.Contains(fsItalic));
    Initial.setUnderline(Request.Style.Contains(fsUnderline));
    Initial.setStrikeOut(Request.Style.Contains(fsStrikeOut));
    QFontDialog Dialog(Initial, PrepareModal());
    Dialog.setOption(QFontDialog::DontUseNativeDialog);
    GuiPrivate::ShowFontStylesInOurLanguage(Dialog);
    SizeDialog(Dialog);
    TFontDialogAnswer Answer;
    if (Dialog.exec() != QDialog::Accepted)
        return Answer;
    const QFont Chosen = Dialog.selectedFont();
    Answer.Accepted = true;
    const bool SameFace = !Request.Name.empty() && Chosen.family().compare(Shown, Qt::CaseInsensitive) == 0;
    Answer.Name = SameFace ? Request.Name : GuiPrivate::FromQString(Chosen.family());
    Answer.Size = Chosen.pointSize() > 0 ? Chosen.pointSize() : Request.Size;
    const std::pair<TFontStyle, bool> Styles[] = {
        {fsBold, Chosen.bold()}, {fsItalic, Chosen.italic()}, {fsUnderline, Chosen.underline()},
        {fsStrikeOut, Chosen.strikeOut()}};
    for (const auto& [Style, On] : Styles)
        if (On)
            Answer.Style.Include(Style);
    Answer.Color = Request.Color;
    return Answer;
}

constexpr std::uint32_t BifStatusText = 0x4;

TFolderDialogAnswer RunFolderDialog(const TFolderDialogRequest& Request) {
    const QString Root = HostFolder(Request.Root);
    QString Start = HostFolder(Request.Folder);
    if (Start.isEmpty())
        Start = Root;
    QFileDialog Dialog(PrepareModal(Request.Owner), GuiPrivate::ToQString(Request.Title), Start);
    Dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::ShowDirsOnly);
    Dialog.setFileMode(QFileDialog::Directory);
    if (!Root.isEmpty())
        Dialog.setSidebarUrls({QUrl::fromLocalFile(Root)});
    GuiPrivate::ShowFileListInOurLanguage(Dialog);
    SizeDialog(Dialog);
    ShowFileColumns(Dialog);
    // Qt's chooser has no status line: the text stands where the folder box is named.
    if ((Request.Flags & BifStatusText) && !Request.StatusText.empty())
        Dialog.setLabelText(QFileDialog::LookIn, GuiPrivate::ToQString(Request.StatusText));
    TFolderDialogAnswer Answer;
    if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
        return Answer;
    Answer.Accepted = true;
    Answer.Folder = SuiteName(Dialog.selectedFiles().first());
    return Answer;
}

} // namespace

TFileDialogScript SetFileDialogScript(TFileDialogScript Value) {
    return std::exchange(FileScript(), std::move(Value));
}

TColorDialogScript SetColorDialogScript(TColorDialogScript Value) {
    return std::exchange(ColorScript(), std::move(Value));
}

TFontDialogScript SetFontDialogScript(TFontDialogScript Value) {
    return std::exchange(FontScript(), std::move(Value));
}

TFolderDialogScript SetFolderDialogScript(TFolderDialogScript Value) {
    return std::exchange(FolderScript(), std::move(Value));
}

TFileDialogAnswer ShowFileDialog(const TFileDialogRequest& Request) {
    CancelCapture();
    if (const auto& S = FileScript())
        return S(Request);
    return RunFileDialog(Request);
}

TColorDialogAnswer ShowColorDialog(const TColorDialogRequest& Request) {
    CancelCapture();
    if (const auto& S = ColorScript())
        return S(Request);
    return RunColorDialog(Request);
}

TFontDialogAnswer ShowFontDialog(const TFontDialogRequest& Request) {
    CancelCapture();
    if (const auto& S = FontScript())
        return S(Request);
    return RunFontDialog(Request);
}

AnsiString ShellFolderPath(const AnsiString& Folder) {
    AnsiString Path = Folder;
    const bool Drive = Path.size() >= 2 && Path[1] == DriveDelim;
    const std::size_t RootLength = Drive ? 3 : 1;
    if (Drive && Path.size() == 2)
        Path += '\\';
    while (Path.size() > RootLength && IsPathDelimiter(Path.back()))
        Path.pop_back();
    return Path;
}

TFolderDialogAnswer ShowFolderDialog(const TFolderDialogRequest& Request) {
    CancelCapture();
    const auto& S = FolderScript();
    TFolderDialogAnswer Answer = S ? S(Request) : RunFolderDialog(Request);
    if (!Answer.Accepted)
        return Answer;
    Answer.Folder = ShellFolderPath(Answer.Folder);
    const AnsiString Name = ExtractFileName(Answer.Folder);
    Answer.DisplayName = Name.empty() ? Answer.Folder : Name;
    return Answer;
}

void InstallDialogService() {
    if (Installed())
        return;
    Installed() = true;
    Saved() = SetMessageBoxHandler(ShowBox);
}

void RemoveDialogService() {
    if (!Installed())
        return;
    Installed() = false;
    SetMessageBoxHandler(std::exchange(Saved(), {}));
}

TDialogScript SetDialogScript(TDialogScript Value) {
    return std::exchange(Script(), std::move(Value));
}

AnsiString MessageBoxCaption(const TMessageBoxRequest& Request) {
    if (Request.Plain)
        return Application ? Application->Title() : AnsiString();
    return Request.Caption;
}

AnsiString MessageBoxButtonText(int Id) {
    switch (Id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancelar";
    case IDABORT: return "Anular";
    case IDRETRY: return "Repetir";
    case IDIGNORE: return "Ignorar";
    case IDYES: return "Sim";
    case IDNO: return "Não"_a;
    default: return AnsiString();
    }
}
