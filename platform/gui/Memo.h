// TMemo: a multi-line edit (a QPlainTextEdit) whose text is a list of Windows-1252 lines.
#pragma once

#include "platform/gui/WinControl.h"
#include "platform/rtl/StringList.h"

#include <memory>

class TMemo : public TWinControl {
public:
    explicit TMemo(TComponent* AOwner);
    ~TMemo() override;

    // The lines as the user sees them; a change here shows at once, and typing changes them.
    // A last line break makes no empty line, as in the class library's memo.
    TStrings& Lines();
    const TStrings& Lines() const;
    void SetLines(const TStrings& Value) { Lines().Assign(Value); }

    // Every line followed by CR LF.
    AnsiString Text() const override;
    void SetText(const AnsiString& Value) override;

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool Modified = false;

    TNotifyEvent OnChange;

protected:
    QWidget* CreateWidget() override;
    std::uint32_t DialogCode() const override {
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTALLKEYS;
    }
    virtual void Change();

private:
    friend class TMemoStrings;
    void LinesChanged(); // the list changed in code: the window shows it
    void ApplyOptions();
    std::unique_ptr<class TMemoStrings> FLines;
    bool FReadOnly = false;
    bool FWordWrap = true;
};
