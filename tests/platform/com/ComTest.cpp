// The COM layer: objects answer their interfaces with one identity and count references the
// logic can read, task memory balances, variants cast as the class library casts, file
// times carry the offset from UTC, sinks connect once, enumerators end with S_FALSE, and the
// categories reach the registry store and leave it again.
#include "platform/com/CatRegister.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/Enumerators.h"
#include "platform/com/FileTime.h"
#include "platform/com/Variant.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

namespace {

// The two test interfaces' IIDs differ only in their last byte, so a lookup has to compare the
// whole IID to tell them apart.
struct IUmaCoisa : IUnknown {
    static constexpr IID IID_{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
    virtual int Valor() = 0;
};
struct IOutraCoisa : IUnknown {
    static constexpr IID IID_{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}};
    virtual int Dobro() = 0;
};

// One object answers both test interfaces and the container. Its single connection point is keyed
// by IOutraCoisa's IID.
class TCoisa : public TComClass<IUmaCoisa, IOutraCoisa, IConnectionPointContainer> {
public:
    // FPontos gets the object's controlling IUnknown, so a point reports this same object as its
    // container.
    TCoisa() : FPontos(Unknown()) { FPontos.CreateConnectionPoint(IOutraCoisa::IID_); }
    int Valor() override { return 21; }
    int Dobro() override { return 42; }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** E) override { return FPontos.EnumConnectionPoints(E); }
    HRESULT FindConnectionPoint(REFIID Iid, IConnectionPoint** P) override {
        return FPontos.FindConnectionPoint(Iid, P);
    }
    TConnectionPoints FPontos;
};

class ComTest : public ::testing::Test {
protected:
    // Each test must leave the live object count and the task memory blocks where SetUp found
    // them, and TearDown checks both.
    void SetUp() override {
        Objetos = TComObject::ObjetosVivos();
        Blocos = TaskMemEmUso();
    }
    void TearDown() override {
        EXPECT_EQ(TComObject::ObjetosVivos(), Objetos) << "objects leaked";
        EXPECT_EQ(TaskMemEmUso(), Blocos) << "task memory leaked";
    }
    long Objetos = 0, Blocos = 0;
};

TEST_F(ComTest, InterfacesShareOneIdentityAndTheCountIsReadable) {
    TCoisa* Raw = new TCoisa;
    // Wrapping the raw pointer leaves the count at 1, so the last Reset frees the object.
    TComPtr<IUmaCoisa> Um(Raw);
    EXPECT_EQ(Raw->RefCount(), 1u);
    TComPtr<IOutraCoisa> Outro = Um.As<IOutraCoisa>();
    ASSERT_TRUE(Outro);
    EXPECT_EQ(Outro->Dobro(), 42);
    EXPECT_EQ(Raw->RefCount(), 2u);
    EXPECT_EQ(Um.As<IUnknown>().Get(), Outro.As<IUnknown>().Get()) << "one IUnknown whatever the way";
    // Nada starts non-null so the test can see QueryInterface clear the out pointer on failure.
    void* Nada = reinterpret_cast<void*>(1);
    EXPECT_EQ(Um->QueryInterface(IEnumString::IID_, &Nada), E_NOINTERFACE);
    EXPECT_EQ(Nada, nullptr);
    // A null out pointer is refused with E_POINTER rather than written through.
    EXPECT_EQ(Um->QueryInterface(IUmaCoisa::IID_, nullptr), E_POINTER);
    Outro.Reset();
    EXPECT_EQ(Raw->RefCount(), 1u);
    Um.Reset();
    EXPECT_EQ(TComObject::ObjetosVivos(), Objetos) << "the last release frees";
}

TEST_F(ComTest, GuidsRoundTripThroughTheirText) {
    TGUID G;
    ASSERT_TRUE(StringToGUID("{63D5F432-CFE4-11D1-B2C8-0060083BA1FB}", G));
    EXPECT_EQ(G.D1, 0x63D5F432u);
    EXPECT_EQ(G.D4[7], 0xFB);
    // Printing gives the text back in upper case.
    EXPECT_EQ(GUIDToString(G), "{63D5F432-CFE4-11D1-B2C8-0060083BA1FB}");
    // Lower-case hex is accepted as well.
    ASSERT_TRUE(StringToGUID("{63d5f432-cfe4-11d1-b2c8-0060083ba1fb}", G));
    // Rejected inputs: empty text, no braces, a short last group, a wrong separator and a non-hex
    // digit.
    for (const char* Ruim : {"", "63D5F432-CFE4-11D1-B2C8-0060083BA1FB", "{63D5F432-CFE4-11D1-B2C8-0060083BA1F}",
                             "{63D5F432+CFE4-11D1-B2C8-0060083BA1FB}", "{63D5F43G-CFE4-11D1-B2C8-0060083BA1FB}"})
        EXPECT_FALSE(StringToGUID(Ruim, G)) << Ruim;
}

TEST_F(ComTest, TaskMemoryCountsBlocksAndFailsOnRequest) {
    void* A = CoTaskMemAlloc(10);
    EXPECT_EQ(TaskMemEmUso(), Blocos + 1);
    // The count starts with the next allocation: the first after this succeeds, the second fails,
    // and later ones succeed.
    TaskMemFalhaNa(2);
    void* B = CoTaskMemAlloc(10);
    EXPECT_NE(B, nullptr);
    EXPECT_EQ(CoTaskMemAlloc(10), nullptr) << "the second from the setting fails";
    void* C = CoTaskMemAlloc(10);
    EXPECT_NE(C, nullptr) << "and only that one";
    for (void* P : {A, B, C})
        CoTaskMemFree(P);
}

TEST_F(ComTest, WideStringsAndBstrsCarryTheCodePage) {
    // The "_a" literal is in the Ansi code page. Widening turns each character into one UTF-16
    // unit, so six characters give six units, the euro sign included.
    LPWSTR W = TaskMemWide("Ação €"_a);
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(WideLen(W), 6u);
    EXPECT_EQ(W[1], u'ç');
    EXPECT_EQ(W[5], u'€');
    EXPECT_EQ(WideToAnsi(W), "Ação €"_a);
    CoTaskMemFree(W);
    const char16_t Fora[] = {u'a', 0x4E2D, 0};
    // A character with no Ansi equivalent narrows to "?".
    EXPECT_EQ(WideToAnsi(Fora), "a?");
    BSTR B = AnsiToBstr("ZENT");
    // The BSTR length counts characters, not bytes.
    EXPECT_EQ(SysStringLen(B), 4u);
    EXPECT_EQ(WideToAnsi(B), "ZENT");
    SysFreeString(B);
    EXPECT_EQ(WideToAnsi(nullptr), "");
}

struct TCaso {
    TOleVariant De;
    VARTYPE Para;
    bool Converte;
    TOleVariant Esperado;
};

TEST_F(ComTest, VariantsCastAsTheClassLibraryCasts) {
    // These helpers set the type and field of the raw VARIANT directly, giving the table types
    // that have no literal form.
    auto I2 = [](std::int16_t V) { TOleVariant R; R.Raw().vt = VT_I2; R.Raw().iVal = V; return R; };
    auto Ui1 = [](std::uint8_t V) { TOleVariant R; R.Raw().vt = VT_UI1; R.Raw().bVal = V; return R; };
    auto R4 = [](float V) { TOleVariant R; R.Raw().vt = VT_R4; R.Raw().fltVal = V; return R; };
    // Beyond rounding, the table requires that true cast to -1, that 5 become true, that strings
    // be trimmed, and that an empty variant become 0 or "".
    const TCaso Casos[] = {
        {2.5, VT_I2, true, I2(2)},            // halves go to even
        {3.5, VT_I2, true, I2(4)},
        {-2.5, VT_I4, true, std::int32_t(-2)},
        {40000.0, VT_I2, false, {}},          // out of range
        {std::int32_t(255), VT_UI1, true, Ui1(255)},
        {std::int32_t(256), VT_UI1, false, {}},
        {std::int32_t(-1), VT_UI4, false, {}},
        {1.5, VT_R4, true, R4(1.5f)},
        {1e300, VT_R4, false, {}},
        {2.5, VT_BSTR, true, "2.5"},
        {std::int32_t(-7), VT_BSTR, true, "-7"},
        {true, VT_BSTR, true, "True"},
        {false, VT_I4, true, std::int32_t(0)},
        {true, VT_I4, true, std::int32_t(-1)},
        {std::int32_t(5), VT_BOOL, true, true},
        {" 12 ", VT_I4, true, std::int32_t(12)},
        {"3.25", VT_R8, true, 3.25},
        {"2.5", VT_I4, true, std::int32_t(2)},
        {"True", VT_BOOL, true, true},
        {"abc", VT_R8, false, {}},
        {"", VT_I4, false, {}},
        {TOleVariant(), VT_I4, true, std::int32_t(0)},
        {TOleVariant(), VT_BSTR, true, ""},
        {1.0, VT_DISPATCH, false, {}},
        {1.0, VT_UNKNOWN, false, {}},
        {1.0, VT_VARIANT, false, {}},
        {1.0, 15, false, {}},
        {1.0, VT_DECIMAL, false, {}},
        {1.0, VT_EMPTY, true, TOleVariant()},
    };
    for (const TCaso& C : Casos) {
        SCOPED_TRACE(C.De.AsString() + " -> " + std::to_string(C.Para));
        // R starts as the integer 99, so a failed cast can be seen leaving the target untouched.
        TOleVariant R = std::int32_t(99);
        ASSERT_EQ(C.De.AsType(C.Para, R), C.Converte);
        if (!C.Converte) {
            EXPECT_EQ(R.Type(), VT_I4) << "a failed cast leaves the target";
            continue;
        }
        // Results are compared by type and then by text, which covers every target type without a
        // separate equality for each.
        ASSERT_EQ(R.Type(), C.Esperado.Type());
        EXPECT_EQ(R.AsString(), C.Esperado.AsString());
    }
}

TEST_F(ComTest, VariantCopiesOwnTheirStrings) {
    VARIANT V;
    // CopyTo gives V its own string. TOleVariant(V) must take another copy, since VariantClear
    // frees V's string before the read.
    TOleVariant("texto").CopyTo(&V);
    TOleVariant Copia(V);
    VariantClear(&V);
    EXPECT_EQ(Copia.AsString(), "texto");
    // Moving leaves the source empty instead of sharing the string.
    TOleVariant Movida = std::move(Copia);
    EXPECT_EQ(Movida.AsString(), "texto");
    EXPECT_EQ(Copia.Type(), VT_EMPTY);
}

// Sets TZ and calls tzset, and on destruction restores the earlier value or removes TZ. FTinha
// distinguishes TZ being unset from TZ being set to empty.
class TZ {
public:
    explicit TZ(const char* Zona) {
        if (const char* V = std::getenv("TZ"))
            FVelho = V, FTinha = true;
        setenv("TZ", Zona, 1);
        tzset();
    }
    ~TZ() {
        if (FTinha)
            setenv("TZ", FVelho.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string FVelho;
    bool FTinha = false;
};

TEST_F(ComTest, FileTimesAreUtcAndTheBiasIsStandardTime) {
    const TDateTime AnoNovo = EncodeDate(2024, 1, 1);
    {
        TZ Z("UTC");
        // A FILETIME counts 100-ns ticks, and in UTC local midnight is the UTC instant itself, so
        // the bias is 0.
        EXPECT_EQ(DataParaFileTime(AnoNovo).Valor(), 133485408000000000ULL);
        EXPECT_EQ(BiasFusoHorario(), 0);
    }
    {
        TZ Z("America/Sao_Paulo");
        // Local midnight in this zone falls three hours later in UTC: 3 × 3600 × 10^7 =
        // 108000000000 ticks above the UTC value, with a bias of 180 minutes.
        EXPECT_EQ(DataParaFileTime(AnoNovo).Valor(), 133485516000000000ULL) << "three hours later in UTC";
        EXPECT_EQ(BiasFusoHorario(), 180);
        // One millisecond adds 10000 ticks.
        EXPECT_EQ(DataParaFileTime(AnoNovo + EncodeTime(0, 0, 0, 1)).Valor(), 133485516000010000ULL);
    }
    const std::uint64_t Agora = CoFileTimeNow().Valor();
    // time() in seconds becomes ticks at 10^7 per second, plus the 100-ns ticks between the
    // FILETIME origin and the Unix epoch. The two clocks must agree within 2 seconds (20000000
    // ticks).
    const std::uint64_t Unix = static_cast<std::uint64_t>(std::time(nullptr)) * 10000000ULL + 116444736000000000ULL;
    EXPECT_LT(Agora > Unix ? Agora - Unix : Unix - Agora, 20000000ULL);
    // Dates count in days, so adding 1 adds one day: 86400000 ms.
    EXPECT_EQ(DataParaMilissegundos(AnoNovo + 1) - DataParaMilissegundos(AnoNovo), 86400000);
}

class TSink : public TComClass<IOutraCoisa> {
public:
    int Dobro() override { return 0; }
};

TEST_F(ComTest, APointTakesOneSinkAndHoldsIt) {
    auto Coisa = MakeCom<TCoisa>();
    auto Container = ComQuery<IConnectionPointContainer>(Coisa.Get());
    TComPtr<IConnectionPoint> Ponto;
    // An IID with no point is refused with CONNECT_E_NOCONNECTION.
    EXPECT_EQ(Container->FindConnectionPoint(IEnumString::IID_, Ponto.Put()), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(Container->FindConnectionPoint(IOutraCoisa::IID_, Ponto.Put()), S_OK);
    TComPtr<IConnectionPointContainer> Volta;
    ASSERT_EQ(Ponto->GetConnectionPointContainer(Volta.Put()), S_OK);
    EXPECT_EQ(Volta.As<IUnknown>().Get(), Coisa.As<IUnknown>().Get());

    auto Sink = MakeCom<TSink>();
    auto Outro = MakeCom<TCoisa>(); // answers IOutraCoisa too, but another object
    std::uint32_t Cookie = 0, Segundo = 0;
    // The cookie must be non-zero, and the point adds its own reference to the sink.
    ASSERT_EQ(Ponto->Advise(Sink->Unknown(), &Cookie), S_OK);
    EXPECT_NE(Cookie, 0u);
    EXPECT_EQ(Sink->RefCount(), 2u) << "the point holds the sink";
    // The point holds only one sink, so a second Advise is refused even though the object answers
    // the interface.
    EXPECT_EQ(Ponto->Advise(Outro->Unknown(), &Segundo), CONNECT_E_ADVISELIMIT);
    TComPtr<IEnumConnections> Conexoes;
    ASSERT_EQ(Ponto->EnumConnections(Conexoes.Put()), S_OK);
    CONNECTDATA Dados[2];
    std::uint32_t Vieram = 0;
    // Asking for two entries when only one connection exists gives S_FALSE with one fetched.
    EXPECT_EQ(Conexoes->Next(2, Dados, &Vieram), S_FALSE);
    ASSERT_EQ(Vieram, 1u);
    EXPECT_EQ(Dados[0].dwCookie, Cookie);
    // The enumerator hands out pUnk with a reference that the caller must release. Otherwise the
    // sink is never freed and TearDown reports it.
    Dados[0].pUnk->Release();
    Conexoes.Reset();
    // A wrong cookie is refused, the right cookie drops the point's reference, and reusing the
    // cookie is refused.
    EXPECT_EQ(Ponto->Unadvise(Cookie + 1), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(Ponto->Unadvise(Cookie), S_OK);
    EXPECT_EQ(Sink->RefCount(), 1u);
    EXPECT_EQ(Ponto->Unadvise(Cookie), CONNECT_E_NOCONNECTION);

}

TEST_F(ComTest, EnumeratorsEndWithSFalseAndClonesStartOver) {
    auto E = MakeCom<TEnumString>(std::vector<AnsiString>{"um", "dois", "três"_a});
    LPWSTR Textos[5] = {};
    std::uint32_t Vieram = 99;
    // A zero count is refused, and so is a null fetched pointer, even for a count of 1.
    EXPECT_EQ(E->Next(0, Textos, &Vieram), E_INVALIDARG);
    EXPECT_EQ(E->Next(1, Textos, nullptr), E_INVALIDARG);
    ASSERT_EQ(E->Next(2, Textos, &Vieram), S_OK);
    EXPECT_EQ(Vieram, 2u);
    TComPtr<IEnumString> Clone;
    // A clone taken after two strings were read still starts at the first one.
    ASSERT_EQ(E->Clone(Clone.Put()), S_OK);
    // Asking for five with one left gives S_FALSE and one fetched. At the end, S_FALSE comes with
    // none fetched.
    EXPECT_EQ(E->Next(5, Textos + 2, &Vieram), S_FALSE);
    EXPECT_EQ(Vieram, 1u);
    EXPECT_EQ(WideToAnsi(Textos[2]), "três"_a);
    EXPECT_EQ(E->Next(1, Textos + 3, &Vieram), S_FALSE);
    EXPECT_EQ(Vieram, 0u);
    // Each returned string is task memory owned by the caller.
    for (int I = 0; I < 3; ++I)
        CoTaskMemFree(Textos[I]);
    ASSERT_EQ(Clone->Next(1, Textos, &Vieram), S_OK);
    EXPECT_EQ(WideToAnsi(Textos[0]), "um") << "a clone starts at the beginning";
    CoTaskMemFree(Textos[0]);
    // Skipping past the end gives S_FALSE and leaves the position at the end. After Reset,
    // skipping exactly three gives S_OK.
    EXPECT_EQ(Clone->Skip(10), S_FALSE);
    EXPECT_EQ(Clone->Next(1, Textos, &Vieram), S_FALSE);
    EXPECT_EQ(Clone->Reset(), S_OK);
    EXPECT_EQ(Clone->Skip(3), S_OK);

    auto Coisa = MakeCom<TCoisa>();
    {
        // The enumerator holds its own reference, and each Next hands the caller another.
        auto U = MakeCom<TEnumUnknown>(std::vector<TComPtr<IUnknown>>{TComPtr<IUnknown>(Coisa->Unknown())});
        EXPECT_EQ(Coisa->RefCount(), 2u);
        IUnknown* P = nullptr;
        ASSERT_EQ(U->Next(1, &P, &Vieram), S_OK);
        EXPECT_EQ(Coisa->RefCount(), 3u) << "the caller gets a reference of its own";
        P->Release();
    }
    // Leaving the scope frees the enumerator, returning both references.
    EXPECT_EQ(Coisa->RefCount(), 1u);
}

TEST_F(ComTest, FactoriesCreateByClassAndRefuseAggregation) {
    const CLSID Classe{0xABCDEF01, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    int Feitos = 0;
    // Feitos counts calls to the creation routine.
    auto F = MakeCom<TComObjectFactory>(Classe, "Coisa", [&](TComPtr<IUnknown>& O) {
        ++Feitos;
        O = ComQuery<IUnknown>(MakeCom<TCoisa>().Get());
        return S_OK;
    });
    // Registers the factory in the process's class table, and the cookie is what revokes it.
    const std::uint32_t Cookie = CoRegisterClassObject(Classe, F.Get());
    TComPtr<IUmaCoisa> Um;
    ASSERT_EQ(CoCreateInstance(Classe, nullptr, IUmaCoisa::IID_, Um.PutVoid()), S_OK);
    EXPECT_EQ(Um->Valor(), 21);
    TComPtr<IUnknown> Nada;
    EXPECT_EQ(CoCreateInstance(Classe, Um.Get(), IUnknown::IID_, Nada.PutVoid()), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(Classe, nullptr, IEnumString::IID_, Nada.PutVoid()), E_NOINTERFACE);
    // Two calls mean the aggregation request was refused without running the routine. The
    // wrong-interface request did create an object and then dropped it.
    EXPECT_EQ(Feitos, 2);
    EXPECT_EQ(CoRevokeClassObject(Cookie), S_OK);
    // Once revoked, the class is unknown, and revoking again with the same cookie is refused.
    EXPECT_EQ(CoCreateInstance(Classe, nullptr, IUnknown::IID_, Nada.PutVoid()), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoRevokeClassObject(Cookie), E_INVALIDARG);
}

TEST_F(ComTest, CategoriesReachTheRegistryStoreAndLeaveIt) {
    RegistraGerenciadorCategorias();
    // Without rebasing here, TearDown would count the registered factory as a leak.
    Objetos = TComObject::ObjetosVivos(); // the factory stays registered
    TComPtr<ICatRegister> Cat;
    ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, ICatRegister::IID_, Cat.PutVoid()), S_OK);
    CATID Categoria;
    ASSERT_TRUE(StringToGUID("{63D5F432-CFE4-11D1-B2C8-0060083BA1FB}", Categoria));
    const CLSID Classe{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    // The braces zero-fill szDescription, so copying only the characters still leaves a
    // terminator.
    CATEGORYINFO Info{Categoria, LocaleUsuario, {}};
    const std::u16string D = u"Servidores";
    std::copy(D.begin(), D.end(), Info.szDescription);
    ASSERT_EQ(Cat->RegisterCategories(1, &Info), S_OK);
    ASSERT_EQ(Cat->RegisterClassImplCategories(Classe, 1, &Categoria), S_OK);

    TRegistry R;
    R.SetRootKey(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(R.OpenKeyReadOnly("\\Component Categories\\{63D5F432-CFE4-11D1-B2C8-0060083BA1FB}"));
    EXPECT_EQ(R.ReadString("416"), "Servidores");
    const AnsiString Impl = "\\CLSID\\" + GUIDToString(Classe) + "\\Implemented Categories";
    EXPECT_TRUE(R.KeyExists(Impl + "\\{63D5F432-CFE4-11D1-B2C8-0060083BA1FB}"));

    ASSERT_EQ(Cat->UnRegisterClassImplCategories(Classe, 1, &Categoria), S_OK);
    // Removing the class's last category deletes its whole Implemented Categories key, while the
    // category's own key remains.
    EXPECT_FALSE(R.KeyExists(Impl)) << "the list goes with its last category";
    EXPECT_TRUE(R.KeyExists("\\Component Categories\\{63D5F432-CFE4-11D1-B2C8-0060083BA1FB}"));
}

} // namespace
