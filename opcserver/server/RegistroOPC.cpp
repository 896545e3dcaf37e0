/*
 * Writes and removes the registry entries and component category that let COM clients find the
 * server: a ProgID key naming the class GUID, the CLSID key with the ProgID and the local-server
 * executable path, the OPC DA 2.0 category through the standard category manager, and the
 * machine-wide class and AppID keys. Each helper opens its own TRegistry on a root and addresses
 * keys from that root with a leading backslash.
 */
#include "opcserver/server/RegistroOPC.h"

#include "opcserver/interfaces/OpcDa.h"
#include "platform/com/CatRegister.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Registry.h"

#include <algorithm>

namespace {

void Escreve(HKEY Raiz, const AnsiString& Chave, const char* Nome, const AnsiString& Valor) {
    TRegistry R;
    R.SetRootKey(Raiz);
    // OpenKey with create true makes any missing keys; a failure throws, so registration stops at
    // the first key it cannot write.
    if (!R.OpenKey("\\" + Chave, true))
        throw ERegistryException("Não foi possível criar a chave "_a + Chave + " do registro.");
    R.WriteString(Nome, Valor);
}

void Cria(HKEY Raiz, const AnsiString& Chave) {
    TRegistry R;
    R.SetRootKey(Raiz);
    R.CreateKey("\\" + Chave);
}

void Apaga(HKEY Raiz, const AnsiString& Chave) {
    TRegistry R;
    R.SetRootKey(Raiz);
    R.DeleteKey("\\" + Chave);
}

TComPtr<ICatRegister> Categorias() {
    RegistraGerenciadorCategorias();
    TComPtr<ICatRegister> Cat;
    if (FAILED(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, ICatRegister::IID_, Cat.PutVoid())))
        throw Exception("Não foi possível criar o gerenciador de categorias de componentes."_a);
    return Cat;
}

} // namespace

void RegistraServidorOPC(const AnsiString& P, const AnsiString& Programa) {
    const AnsiString C = GUIDToString(CLSID_DA2);
    Escreve(HKEY_CLASSES_ROOT, P, "", DescricaoServidor);
    Escreve(HKEY_CLASSES_ROOT, P + "\\Clsid", "", C);
    Cria(HKEY_CLASSES_ROOT, P + "\\OPC");
    Escreve(HKEY_CLASSES_ROOT, "CLSID\\" + C, "", DescricaoServidor);
    Escreve(HKEY_CLASSES_ROOT, "CLSID\\" + C + "\\ProgID", "", P);
    Escreve(HKEY_CLASSES_ROOT, "CLSID\\" + C + "\\LocalServer32", "", Programa);

    TComPtr<ICatRegister> Cat = Categorias();
    CATEGORYINFO Info{CATID_OPCDAServer20, LocaleUsuario, {}};
    const std::u16string D = AnsiToWide(DescricaoServidor);
    // At most 127 characters are copied, so the zero-initialised 128-character szDescription keeps
    // its terminator.
    std::copy_n(D.begin(), std::min<std::size_t>(D.size(), 127), Info.szDescription);
    if (FAILED(Cat->RegisterCategories(1, &Info)) ||
        FAILED(Cat->RegisterClassImplCategories(CLSID_DA2, 1, &CATID_OPCDAServer20)))
        throw Exception("Não foi possível registrar a categoria do servidor OPC."_a);

    Escreve(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\" + C, "", P);
    Escreve(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\" + C, "AppID", C);
    Escreve(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\AppID\\" + C, "", P);
}

void DesregistraServidorOPC(const AnsiString& P) {
    const AnsiString C = GUIDToString(CLSID_DA2);
    // Apaga ignores DeleteKey's result, so keys that are already gone do not stop unregistration.
    Apaga(HKEY_CLASSES_ROOT, "CLSID\\" + C + "\\ProgID");
    // The class's list of categories goes with its key; the manager takes the membership.
    TComPtr<ICatRegister> Cat = Categorias();
    Cat->UnRegisterClassImplCategories(CLSID_DA2, 1, &CATID_OPCDAServer20);
    Apaga(HKEY_CLASSES_ROOT, "CLSID\\" + C);
    Apaga(HKEY_CLASSES_ROOT, P + "\\OPC");
    Apaga(HKEY_CLASSES_ROOT, P + "\\Clsid");
    // The ProgID's subkeys are deleted before the ProgID key itself.
    Apaga(HKEY_CLASSES_ROOT, P);
    Apaga(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\CLSID\\" + C);
    Apaga(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\AppID\\" + C);
}
