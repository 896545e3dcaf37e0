// The common dialogs: a request to the dialog service, then the checks of the Windows dialog
// on the answer. A failed check tells the user in a message box owned by the dialog and shows
// the dialog again, as the Windows dialog stays open.
#include "platform/gui/CommonDialogs.h"

#include "platform/gui/DialogService.h"
#include "platform/rtl/FileSystem.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/Paths.h"

#include <string>

namespace {

// The start folder: the folder of the name when it has one, else InitialDir (the rule of
// the Windows dialog the class library calls).
AnsiString StartFolder(const AnsiString& FileName, const AnsiString& InitialDir) {
    const AnsiString Folder = ExtractFilePath(FileName);
    return Folder.empty() ? InitialDir : Folder;
}

// The name the user typed, as the dialog gives it back: in the folder shown, with the
// default extension when it has none.
AnsiString FullName(const AnsiString& Typed, const AnsiString& Folder, const AnsiString& DefaultExt) {
    AnsiString Name = Typed;
    if (ExtractFilePath(Name).empty() && !Folder.empty())
        Name = IncludeTrailingPathDelimiter(Folder) + Name;
    if (!DefaultExt.empty() && ExtractFileExt(Name).empty())
        Name += "." + DefaultExt;
    return Name;
}

void Warn(const AnsiString& Text, const AnsiString& Caption) {
    ShowMessageBox(Text, Caption, MB_OK | MB_ICONWARNING);
}

// Windows' Portuguese texts for the checks.
AnsiString FileNotFoundText(const AnsiString& Name) {
    return Name + "\nArquivo não encontrado.\nVerifique o nome do arquivo e tente novamente."_a;
}

AnsiString PathNotFoundText(const AnsiString& Name) {
    return Name + "\nO caminho não existe.\nVerifique o caminho e tente novamente."_a;
}

AnsiString InvalidNameText(const AnsiString& Name) {
    return Name + "\nO nome do arquivo não é válido."_a;
}

AnsiString ReplaceText(const AnsiString& Name) {
    return Name + " já existe.\nDeseja substituí-lo?"_a;
}

const AnsiString OpenTitle = "Abrir";
const AnsiString SaveTitle = "Salvar como";
const AnsiString ReplaceCaption = "Confirmar Salvar como";

} // namespace

TOpenDialog::TOpenDialog(TComponent* AOwner) : TOpenDialog(AOwner, false) {}

TOpenDialog::TOpenDialog(TComponent* AOwner, bool Saving) : TComponent(AOwner), FSaving(Saving) {}

bool TOpenDialog::Acceptable(const AnsiString& Name) const {
    const AnsiString& Caption = Title.empty() ? (FSaving ? SaveTitle : OpenTitle) : Title;
    std::string Host;
    if (!TryHostPath(Name, Host)) {
        Warn(InvalidNameText(Name), Caption);
        return false;
    }
    const AnsiString Folder = ExtractFileDir(Name);
    if (Options.Contains(ofPathMustExist) && !Folder.empty() && !DirectoryExists(Folder)) {
        Warn(PathNotFoundText(Name), Caption);
        return false;
    }
    if (!FSaving && Options.Contains(ofFileMustExist) && !FileExists(Name)) {
        Warn(FileNotFoundText(Name), Caption);
        return false;
    }
    // The question defaults to "Não": Enter never replaces a file by accident.
    if (FSaving && Options.Contains(ofOverwritePrompt) && FileExists(Name))
        return ShowMessageBox(ReplaceText(Name), ReplaceCaption, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
    return true;
}

bool TOpenDialog::Execute() {
    TFileDialogRequest Request;
    Request.Kind = FSaving ? TFileDialogKind::Save : TFileDialogKind::Open;
    Request.Title = Title.empty() ? (FSaving ? SaveTitle : OpenTitle) : Title;
    Request.Filter = Filter;
    Request.FilterIndex = FilterIndex;
    Request.InitialDir = StartFolder(FileName, InitialDir);
    Request.FileName = ExtractFileName(FileName);
    Request.DefaultExt = DefaultExt;
    for (;;) {
        const TFileDialogAnswer Answer = ShowFileDialog(Request);
        if (!Answer.Accepted)
            return false;
        if (Answer.FileName.empty())
            continue; // OK with an empty name box does nothing
        const AnsiString Name = FullName(Answer.FileName, Request.InitialDir, DefaultExt);
        if (Answer.FilterIndex > 0)
            Request.FilterIndex = Answer.FilterIndex;
        if (!Acceptable(Name)) {
            // Shown again where the user was, with what was typed.
            Request.InitialDir = StartFolder(Name, Request.InitialDir);
            Request.FileName = ExtractFileName(Name);
            continue;
        }
        FileName = Name;
        FilterIndex = Request.FilterIndex;
        return true;
    }
}

TSaveDialog::TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner, true) {}

TColorDialog::TColorDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TColorDialog::Execute() {
    TColorDialogRequest Request;
    Request.Color = ColorToRGB(Color);
    Request.FullOpen = Options.Contains(cdFullOpen);
    for (char Letter = 'A'; Letter <= 'P'; ++Letter) {
        const AnsiString Value = CustomColors.Values(AnsiString("Color") + Letter);
        // The values are hexadecimal colours, system colours among them ("8000000F").
        const std::int64_t Parsed = Value.empty() ? clWhite : StrToInt64Def("$" + Value, clWhite);
        Request.CustomColors.push_back(ColorToRGB(static_cast<TColor>(static_cast<std::uint32_t>(Parsed))));
    }
    const TColorDialogAnswer Answer = ShowColorDialog(Request);
    if (!Answer.Accepted)
        return false;
    Color = Answer.Color & 0xFFFFFF;
    return true;
}

TFontDialog::TFontDialog(TComponent* AOwner) : TComponent(AOwner) {}

bool TFontDialog::Execute() {
    TFontDialogRequest Request;
    Request.Name = Font.Name();
    Request.Size = Font.Size();
    Request.Style = Font.Style();
    Request.Color = ColorToRGB(Font.Color());
    const TFontDialogAnswer Answer = ShowFontDialog(Request);
    if (!Answer.Accepted)
        return false;
    Font.SetName(Answer.Name);
    Font.SetSize(Answer.Size);
    Font.SetStyle(Answer.Style);
    Font.SetColor(Answer.Color & 0xFFFFFF);
    return true;
}
