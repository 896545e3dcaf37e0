/*
 * Implements the category manager over HKEY_CLASSES_ROOT and puts its factory in the process's
 * class table, so a CoCreateInstance of CLSID_StdComponentCategoriesMgr in this process gets one
 * of these objects. Every method runs its work through Guarda, which turns a thrown std::exception
 * into E_FAIL. Keys written before a failure stay written.
 */
#include "platform/com/CatRegister.h"

#include "platform/com/ClassFactory.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/IntConvert.h"
#include "platform/rtl/Registry.h"

namespace {

class TGerenciadorCategorias : public TComClass<ICatRegister> {
public:
    HRESULT RegisterCategories(std::uint32_t Count, const CATEGORYINFO* Info) override {
        return Guarda([&] {
            for (std::uint32_t I = 0; I < Count; ++I) {
                TRegistry R;
                R.SetRootKey(HKEY_CLASSES_ROOT);
                // The category key is created when missing. Each locale's description goes in a
                // value named by the locale in hex, so 0x0416 is written as "416".
                if (!R.OpenKey("\\Component Categories\\" + GUIDToString(Info[I].catid), true))
                    throw Exception("category");
                R.WriteString(IntToHex(static_cast<std::uint32_t>(Info[I].lcid), 1), WideToAnsi(Info[I].szDescription));
            }
        });
    }
    // One registry object serves every id. Deleting a category's key takes all of its locale
    // descriptions with it.
    HRESULT UnRegisterCategories(std::uint32_t Count, const CATID* Ids) override {
        return Guarda([&] {
            TRegistry R;
            R.SetRootKey(HKEY_CLASSES_ROOT);
            for (std::uint32_t I = 0; I < Count; ++I)
                R.DeleteKey("\\Component Categories\\" + GUIDToString(Ids[I]));
        });
    }
    HRESULT RegisterClassImplCategories(REFCLSID C, std::uint32_t Count, const CATID* Ids) override {
        return Marca(C, "Implemented Categories", Count, Ids, true);
    }
    HRESULT UnRegisterClassImplCategories(REFCLSID C, std::uint32_t Count, const CATID* Ids) override {
        return Marca(C, "Implemented Categories", Count, Ids, false);
    }
    HRESULT RegisterClassReqCategories(REFCLSID C, std::uint32_t Count, const CATID* Ids) override {
        return Marca(C, "Required Categories", Count, Ids, true);
    }
    HRESULT UnRegisterClassReqCategories(REFCLSID C, std::uint32_t Count, const CATID* Ids) override {
        return Marca(C, "Required Categories", Count, Ids, false);
    }

private:
    // Only errors derived from std::exception become E_FAIL; anything else leaves the method.
    template <class F>
    static HRESULT Guarda(F Faz) {
        try {
            Faz();
            return S_OK;
        } catch (const std::exception&) {
            return E_FAIL;
        }
    }

    // A class's list of categories; the list's key goes with its last category.
    static HRESULT Marca(REFCLSID C, const char* Lista, std::uint32_t Count, const CATID* Ids, bool Poe) {
        return Guarda([&] {
            const AnsiString Chave = "\\CLSID\\" + GUIDToString(C) + "\\" + Lista;
            TRegistry R;
            R.SetRootKey(HKEY_CLASSES_ROOT);
            for (std::uint32_t I = 0; I < Count; ++I) {
                if (Poe)
                    R.CreateKey(Chave + "\\" + GUIDToString(Ids[I]));
                else
                    R.DeleteKey(Chave + "\\" + GUIDToString(Ids[I]));
            }
            // After removing categories, the list key itself goes once it has no subkeys left. For
            // example, with {A} and {B} listed, removing {A} keeps the key, and removing {B}
            // afterwards deletes it. The key is closed before it is deleted.
            if (!Poe && R.OpenKey(Chave, false) && !R.HasSubKeys()) {
                R.CloseKey();
                R.DeleteKey(Chave);
            }
        });
    }
};

} // namespace

void RegistraGerenciadorCategorias() {
    // The static initializer makes the registration run only once per process, however often this
    // is called. After F goes out of scope, the table still holds the factory's reference.
    static const bool Feito = [] {
        auto F = MakeCom<TComObjectFactory>(CLSID_StdComponentCategoriesMgr, "StdComponentCategoriesMgr",
                                            [](TComPtr<IUnknown>& O) {
                                                // Each CreateInstance makes a new manager. The
                                                // factory then asks that manager for the wanted
                                                // interface.
                                                O = ComQuery<IUnknown>(MakeCom<TGerenciadorCategorias>().Get());
                                                return S_OK;
                                            });
        CoRegisterClassObject(CLSID_StdComponentCategoriesMgr, F.Get());
        return true;
    }();
    (void)Feito;
}
