// TEdit: a single-line edit (a QLineEdit) holding Windows-1252 text.
#pragma once

#include "platform/gui/WinControl.h"

// Upper and lower case apply to typed text and to text given to SetText alike.
enum TEditCharCase : std::uint8_t { ecNormal, ecUpperCase, ecLowerCase };

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);

    AnsiString Text() const override;
    void SetText(const AnsiString& Value) override;

    // 0 means no limit of its own, and SetMaxLength stores a negative value as 0.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    char PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char Value);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    // When true, entering the edit selects all of its text before the base DoEnter runs.
    bool AutoSelect = true;
    // Set by changes made in the widget, not by SetText. Nothing here clears it.
    bool Modified = false;

    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    void SetSelLength(int Value);
    AnsiString SelText() const;
    void SetSelText(const AnsiString& Value);
    void SelectAll();
    // Clear goes through SetText, so an edit that is already empty fires no OnChange.
    void Clear() { SetText(AnsiString()); }

    TNotifyEvent OnChange;

protected:
    QWidget* CreateWidget() override;
    std::uint32_t DialogCode() const override { return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL; }
    void DoEnter() override;
    virtual void Change();

private:
    void ApplyOptions();
    int FMaxLength = 0;
    bool FReadOnly = false;
    char FPasswordChar = 0;
    TEditCharCase FCharCase = ecNormal;
    // True while SetText pushes text into the widget, so the change handler leaves Modified alone.
    bool FSettingText = false;
};
