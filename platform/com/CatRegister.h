// The component categories manager: which classes implement which categories, kept in the
// registry store as the system keeps it (HKEY_CLASSES_ROOT "Component Categories\{catid}"
// with one description per locale, "CLSID\{clsid}\Implemented Categories\{catid}"), so
// that server browsers find servers by category.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/TaskMem.h"

using CATID = TGUID;
using LCID = std::uint32_t;

// The user's default locale: Portuguese (Brazil).
constexpr LCID LocaleUsuario = 0x0416;

struct CATEGORYINFO {
    CATID catid;
    LCID lcid;
    WCHAR szDescription[128];
};

// {0002E005-0000-0000-C000-000000000046}
constexpr CLSID CLSID_StdComponentCategoriesMgr{0x0002E005, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// {0002E012-0000-0000-C000-000000000046}
struct ICatRegister : IUnknown {
    static constexpr IID IID_{0x0002E012, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    virtual HRESULT RegisterCategories(std::uint32_t Count, const CATEGORYINFO* Info) = 0;
    virtual HRESULT UnRegisterCategories(std::uint32_t Count, const CATID* Ids) = 0;
    virtual HRESULT RegisterClassImplCategories(REFCLSID ClassId, std::uint32_t Count, const CATID* Ids) = 0;
    virtual HRESULT UnRegisterClassImplCategories(REFCLSID ClassId, std::uint32_t Count, const CATID* Ids) = 0;
    virtual HRESULT RegisterClassReqCategories(REFCLSID ClassId, std::uint32_t Count, const CATID* Ids) = 0;
    virtual HRESULT UnRegisterClassReqCategories(REFCLSID ClassId, std::uint32_t Count, const CATID* Ids) = 0;
};

// Registers the manager's class factory in the process's table (once).
void RegistraGerenciadorCategorias();
