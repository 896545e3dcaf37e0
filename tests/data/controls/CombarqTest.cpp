// The list-combo on a shown form with real mouse and key input: the drawn button pressed and
// raised, the list dropped under the control, lines of a database's records (or its hits)
// chosen by mouse and by keys, closing on Escape and on a focus loss, the search of the
// edit's text, the chosen code and its way into the main database through the form binding,
// and the list database's record kept while the list paints and chooses.
#include "tests/data/controls/BoundFixture.h"

#include "data/controls/LCombz.h"
#include "foundation/controls/Janif.h"
#include "platform/gfx/Canvas.h"

#include <string>
#include <vector>

namespace {

using namespace BoundTesting;
using namespace ZentTest;

// The combo's list is drawn from Banco, showing NOME and taking COD as the code. The combo is
// bound to the CLIENTE field of a second database, and every OnClica call records the text at that
// moment.
class CombarqTest : public BoundFixture {
protected:
    void SetUp() override {
        BoundFixture::SetUp();
        // The second database is owned by the form and is declared only; nothing is written to it
        // unless a test does so.
        Pedidos = new TDararix(Form.get());
        Pedidos->SetNome((Dir / "PEDIDOS.LBX").string());
        TStringList L;
        L.Add("NUM:LONGINT;");
        L.Add("CLIENTE:STRING;[10]");
        Pedidos->SetVariaveis(L);
        Pedidos->FazLista();
        Combo = new TLCombz(Form.get());
        // The parent is set before the bounds and before the form is shown, so the control is
        // realised on the form.
        Combo->SetParent(Form.get());
        Combo->SetBounds(30, 40, 220, 25);
        Combo->SetDArariLista(Banco);
        Combo->CampoLista = "NOME";
        Combo->CampoCodigo = "COD";
        Combo->SetDArari(Pedidos);
        Combo->SetVariavel("CLIENTE");
        // Clicas lets tests count the choices and see the text each one left.
        Combo->OnClica = [this](TObject*) { Clicas.push_back(Combo->Text()); };
        // Every test starts with the form shown and active, so real input reaches the controls.
        ASSERT_TRUE(Mostra());
    }

    TJanif& Lista() { return Combo->Lista(); }
    // A press and release on the drop-down button.
    bool Abre() {
        // Clicks 8 pixels from the right edge, which is inside the button face. For a 220-pixel
        // control that is x 212, and the face starts at 200 with the default Largura of 20.
        Click(*Combo, Combo->Width() - 8, 12);
        // The drop-down counts as open only once the list is both visible and focused.
        return PumpUntil([&] { return Lista().Visible() && Lista().Focused(); });
    }
    // Closing means the list is hidden and focus has gone back to the edit.
    bool Fechada() { return PumpUntil([&] { return !Lista().Visible() && Combo->Edit().Focused(); }); }
    // The vertical middle of line K in list coordinates. For example, K 2 with 16-pixel lines
    // gives 32 + 8 = 40.
    int MeioDaLinha(int K) { return K * Lista().LineHeight() + Lista().LineHeight() / 2; }

    TDararix* Pedidos = nullptr;
    TLCombz* Combo = nullptr;
    std::vector<std::string> Clicas;
};

TEST_F(CombarqTest, ANewControlAndItsParts) {
    // A combo with no owner and no parent, used to read its defaults.
    TCombarq C(nullptr);
    EXPECT_EQ(C.Width(), 200);
    EXPECT_EQ(C.Height(), 25);
    EXPECT_EQ(C.Largura(), 20);
    EXPECT_EQ(C.Linha(), 0);
    EXPECT_EQ(C.Linhas(), 0);
    EXPECT_EQ(C.Edit().Owner(), &C);
    EXPECT_EQ(C.Edit().DArarix(), nullptr);
    EXPECT_EQ(C.Lista().Owner(), nullptr);
    EXPECT_FALSE(C.Lista().Visible());
    EXPECT_EQ(C.Lista().Font().Name(), "MS Sans Serif");
    EXPECT_EQ(C.Lista().Font().Size(), 8);
    // The edit leaves the button's room free: x 0 to width - Largura - 2, y 1, height - 2.
    EXPECT_EQ(C.Edit().BoundsRect(), Rect(0, 1, 178, 24));
    // With Largura 30 and a width of 150, the edit's right edge becomes 150 - 30 - 2 = 118 and its
    // bottom 30 - 1 = 29.
    C.SetLargura(30);
    C.SetBounds(0, 0, 150, 30);
    EXPECT_EQ(C.Edit().BoundsRect(), Rect(0, 1, 118, 29));
    // TextoPoe sets the edit's text, which the combo's Text reports back.
    C.TextoPoe("abc");
    EXPECT_EQ(C.Text(), "abc");
    EXPECT_EQ(C.Edit().Text(), "abc");
    // The combo's variable is carried by its edit.
    C.SetVariavel("X");
    EXPECT_EQ(C.Edit().Variavel, "X");
}

TEST_F(CombarqTest, TheButtonShowsPressedWhileHeldAndAReleaseOutsideStillDropsTheList) {
    const int W = Combo->Width();
    // The first column of the button face.
    const int FaceLeft = W - Combo->Largura();
    TPicture Solto = Grab(*Combo);
    // Raised: the face's left column has the highlight colour and the column near its right edge
    // has the shadow colour.
    EXPECT_EQ(Solto.Pixel(FaceLeft, 5), ColorToRGB(clBtnHighlight)) << "raised: the face's left edge lit";
    EXPECT_EQ(Solto.Pixel(W - 3, 5), ColorToRGB(clBtnShadow));
    EXPECT_TRUE(Solto.SavePng(ArtifactPath("combarq-raised.png").string()));

    // A press with no release keeps the button in its pressed state.
    MousePress(*Combo, W - 8, 12);
    PumpEvents();
    EXPECT_TRUE(Combo->BotaoApertado());
    EXPECT_TRUE(PumpUntil([&] { return Combo->Edit().Focused(); })) << "the press focuses the edit";
    // The capture is taken while the mouse is still held down, to catch the pressed drawing.
    TPicture Apertado = GrabScreen(*Combo);
    EXPECT_EQ(Apertado.Pixel(FaceLeft, 5), ColorToRGB(clWindowText)) << "pressed: all four edges dark";
    EXPECT_EQ(Apertado.Pixel(W - 3, 5), ColorToRGB(clWindowText));
    EXPECT_TRUE(Apertado.SavePng(ArtifactPath("combarq-pressed.png").string()));

    // Moving off the face while still holding redraws it raised, but the press stays under way.
    MouseMove(*Combo, 20, 12); // off the button: raised while the press goes on
    PumpEvents();
    EXPECT_EQ(GrabScreen(*Combo).Pixel(FaceLeft, 5), ColorToRGB(clBtnHighlight));
    MouseMove(*Combo, W - 8, 40);
    // The release lands below the control, yet the list still drops, because a press that began on
    // the button opens it.
    MouseRelease(*Combo, 20, 60); // below the control
    ASSERT_TRUE(PumpUntil([&] { return Lista().Visible() && Lista().Focused(); }));
    EXPECT_FALSE(Combo->BotaoApertado());

    // Under the control, 4 pixels narrower, 50 - 10 x its font's height tall.
    const TPoint Canto = Combo->ClientToScreen(TPoint{0, Combo->Height() - 2});
    // The list's top-left corner is at the control's bottom minus 2, in screen coordinates.
    EXPECT_EQ(Lista().Left(), Canto.X);
    EXPECT_EQ(Lista().Top(), Canto.Y);
    EXPECT_EQ(Lista().Width(), W - 4);
    EXPECT_EQ(Lista().Font().Height(), -11);
    EXPECT_EQ(Lista().Height(), 160);
    EXPECT_EQ(Lista().Linhas(), 5);
    EXPECT_EQ(Lista().Valor(), 0);
    PumpEvents();
    EXPECT_TRUE(Grab(Lista()).SavePng(ArtifactPath("combarq-list.png").string()));
    // Escape closes the list and returns focus to the edit.
    Key(VK_ESCAPE);
    EXPECT_TRUE(Fechada());
}

TEST_F(CombarqTest, APressBesideTheButtonDropsNothing) {
    // The press lands 3 pixels left of the button face, on the edit, so no list drops.
    Click(*Combo, Combo->Width() - Combo->Largura() - 3, 12);
    PumpEvents();
    EXPECT_FALSE(Lista().Visible());
}

TEST_F(CombarqTest, TheListShowsTheRecordsAndAClickChoosesOne) {
    ASSERT_TRUE(Abre());
    PumpEvents();
    const TPicture P = Grab(Lista());
    // Line 0 highlighted (the line chosen when it dropped), the others on the window colour.
    EXPECT_EQ(P.Pixel(Lista().Width() - 8, MeioDaLinha(0)), ColorToRGB(clHighlight));
    EXPECT_EQ(P.Pixel(Lista().Width() - 8, MeioDaLinha(1)), ColorToRGB(clWindow));
    MouseClick(Lista(), 10, MeioDaLinha(2));
    ASSERT_TRUE(Fechada());
    EXPECT_EQ(Combo->Text(), "Carla");
    EXPECT_EQ(Combo->Codigo(), "30");
    EXPECT_EQ(Clicas, std::vector<std::string>{"Carla"});
    EXPECT_EQ(Banco->Posicao, 2) << "the list database is left on the chosen record";
    EXPECT_EQ(Banco->lecampo("CIDADE"), "Uberaba");
    // The list database must be left closed, as it was before the list read it.
    EXPECT_FALSE(Banco->Aberto()) << "closed again, as it was";
}

TEST_F(CombarqTest, KeysChooseAndEscapeOrAFocusLossCloseWithoutAChoice) {
    ASSERT_TRUE(Abre());
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_UP);
    Key(VK_RETURN);
    ASSERT_TRUE(Fechada());
    EXPECT_EQ(Combo->Text(), "Carla");
    EXPECT_EQ(Combo->Codigo(), "30");

    // Moving and then pressing Escape leaves the earlier choice as it was.
    ASSERT_TRUE(Abre());
    Key(VK_DOWN);
    Key(VK_ESCAPE);
    ASSERT_TRUE(Fechada());
    EXPECT_EQ(Combo->Text(), "Carla");
    EXPECT_EQ(Combo->Codigo(), "30");

    ASSERT_TRUE(Abre());
    Key(VK_DOWN);
    // Activating another form takes the focus from the list, which closes without a choice; only
    // the Enter choice was recorded.
    TForm Outra(nullptr);
    Outra.SetBounds(600, 60, 120, 100);
    ASSERT_TRUE(ShowAndActivate(Outra));
    EXPECT_TRUE(PumpUntil([&] { return !Lista().Visible(); }));
    EXPECT_EQ(Combo->Text(), "Carla");
    EXPECT_EQ(Clicas, std::vector<std::string>{"Carla"}) << "one choice in all";
}

TEST_F(CombarqTest, AReleaseBesideTheListChoosesNothing) {
    ASSERT_TRUE(Abre());
    // The press is on a line, but the drag and release happen outside the list. Valor ends at -1
    // and nothing is chosen.
    MousePress(Lista(), 10, MeioDaLinha(1));
    MouseMove(Lista(), Lista().Width() + 30, MeioDaLinha(1));
    MouseRelease(Lista(), Lista().Width() + 30, MeioDaLinha(1));
    ASSERT_TRUE(Fechada());
    EXPECT_EQ(Lista().Valor(), -1);
    EXPECT_EQ(Combo->Text(), "");
    EXPECT_EQ(Combo->Codigo(), "");
    EXPECT_TRUE(Clicas.empty());
}

TEST_F(CombarqTest, WithoutAListDatabaseTheListIsEmptyAndChoosingOnlyClosesIt) {
    // Without a list database there are no lines, and Enter only closes the list, keeping the
    // edit's text.
    Combo->SetDArariLista(nullptr);
    Combo->TextoPoe("fica");
    ASSERT_TRUE(Abre());
    EXPECT_EQ(Lista().Linhas(), 0);
    Key(VK_RETURN);
    ASSERT_TRUE(Fechada());
    EXPECT_EQ(Combo->Text(), "fica");
    EXPECT_TRUE(Clicas.empty());
}

TEST_F(CombarqTest, AchaDiretoSelectsTheLineThatBeginsWithTheText) {
    Combo->AchaDireto = true;
    struct Caso {
        const char* Texto;
        int Linha;
    };
    for (const Caso C : {Caso{"ca", 2}, Caso{"Elisa", 4}, Caso{"zz", 0}, Caso{"", 0}}) {
        SCOPED_TRACE(C.Texto);
        Combo->TextoPoe(C.Texto);
        ASSERT_TRUE(Abre());
        EXPECT_EQ(Lista().Valor(), C.Linha);
        EXPECT_EQ(Lista().Current(), C.Linha);
        Key(VK_ESCAPE);
        ASSERT_TRUE(Fechada());
    }
}

TEST_F(CombarqTest, AnEmptyCodeFieldClearsTheCode) {
    // With no code field, a choice clears a code set earlier instead of keeping it.
    Combo->SetCodigo("velho");
    Combo->CampoCodigo = "";
    ASSERT_TRUE(Abre());
    Key(VK_DOWN);
    Key(VK_RETURN);
    ASSERT_TRUE(Fechada());
    EXPECT_EQ(Combo->Text(), "Bruno");
    EXPECT_EQ(Combo->Codigo(), "");
}

TEST_F(CombarqTest, WithQueryTheListShowsTheHits) {
    // The query holds two hits, record 4 first and record 1 second. Down then Enter picks the
    // second hit, which is record 1, so the hit index ends at 1.
    Banco->query_inicia(2);
    Banco->query_poe(0, 4);
    Banco->query_poe(1, 1);
    Banco->query_fim(2);
    Combo->Query = true;
    ASSERT_TRUE(Abre());
    EXPECT_EQ(Lista().Linhas(), 2);
    Key(VK_DOWN);
    Key(VK_RETURN);
    ASSERT_TRUE(Fechada());
    EXPECT_EQ(Combo->Text(), "Bruno");
    EXPECT_EQ(Combo->Codigo(), "20");
    EXPECT_EQ(Banco->Posind(), 1);
}

TEST_F(CombarqTest, ALineBeyondTheLastPageScrollsToTheLastPage) {
    // A bare combo whose lines are drawn by its OnDesenhaLinha handler, which records every line
    // it is asked to draw.
    TCombarq Plain(Form.get());
    Plain.SetParent(Form.get());
    Plain.SetBounds(30, 120, 200, 25);
    std::vector<int> Desenhadas;
    Plain.OnDesenhaLinha = [&](TObject*, std::int32_t Linha, const TRect& R, bool Selecionado) {
        Desenhadas.push_back(Linha);
        TCanvas& C = Plain.Lista().Canvas();
        C.Brush().SetColor(Selecionado ? clHighlight : clWindow);
        C.FillRect(R);
        C.TextRect(R, R.Left + 2, R.Top, "linha " + std::to_string(Linha));
    };
    int Escolhas = 0;
    Plain.OnEscolhe = [&](TObject*) { ++Escolhas; };
    Plain.SetLinhas(40);
    Plain.SetLinha(35);
    int Drops = 0;
    // The handler is set after the lines are set, so only the drop itself counts.
    Plain.OnDropDown = [&](TObject*) { ++Drops; };
    PumpEvents();
    Click(Plain, Plain.Width() - 5, 10);
    ASSERT_TRUE(PumpUntil([&] { return Plain.Lista().Visible(); }));
    EXPECT_EQ(Drops, 1);
    const int PorPagina = Plain.Lista().LinesPerPage();
    EXPECT_EQ(Plain.Lista().TopLine(), 40 - PorPagina + 1);
    EXPECT_EQ(Plain.Lista().Current(), 35);
    PumpEvents();
    EXPECT_NE(std::find(Desenhadas.begin(), Desenhadas.end(), 35), Desenhadas.end());
    EXPECT_TRUE(Grab(Plain.Lista()).SavePng(ArtifactPath("combarq-last-page.png").string()));
    // Enter chooses the current line, and OnEscolhe runs once.
    Key(VK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return !Plain.Lista().Visible() && Plain.Edit().Focused(); }));
    EXPECT_EQ(Escolhas, 1);
}

// The list database may be the one the form shows: neither painting the list nor choosing
// from it moves that database's record, so the form's save goes to the form's record.
TEST_F(CombarqTest, PaintingAndChoosingKeepTheFormsRecord) {
    // The combo is now bound to the same database its list reads, through the FLAG field of the
    // form's record 3.
    Combo->SetDArari(Banco);
    Combo->SetVariavel("FLAG");
    Banco->Posicao = 3;
    Banco->Le();
    ASSERT_EQ(Banco->lecampo("NOME"), "Davi");
    ASSERT_TRUE(Abre());
    PumpEvents();
    (void)Grab(Lista());
    Key(VK_DOWN);
    Key(VK_RETURN);
    ASSERT_TRUE(Fechada());
    EXPECT_EQ(Combo->Text(), "Bruno");
    EXPECT_EQ(Combo->Codigo(), "20");
    // Neither painting nor choosing may move that database away from record 3.
    EXPECT_EQ(Banco->Posicao, 3);
    EXPECT_EQ(Banco->lecampo("NOME"), "Davi");
    // The save writes the chosen code 20 into record 3's FLAG. Record 1, whose line was chosen,
    // keeps an empty FLAG.
    Banco->gravaform(Form.get());
    ASSERT_EQ(Banco->Erro(), 0);
    EXPECT_EQ(Relido(3, "FLAG"), "20");
    EXPECT_EQ(Relido(3, "NOME"), "Davi");
    EXPECT_EQ(Relido(1, "FLAG"), "");
}

TEST_F(CombarqTest, TheFormBindingWritesTheChosenCodeAndLoadsItBack) {
    // Writes one order whose CLIENTE is 50, to be loaded into the combo.
    Pedidos->limpacampos();
    Pedidos->gravacampo("NUM", "1");
    Pedidos->gravacampo("CLIENTE", "50");
    Pedidos->Posicao = 0;
    Pedidos->Grava();
    ASSERT_EQ(Pedidos->Erro(), 0);
    Combo->TextoPoe("texto");
    // The load takes CLIENTE into the combo's code only; the edit's text stays as it was.
    Pedidos->leform(Form.get());
    EXPECT_EQ(Combo->Codigo(), "50");
    EXPECT_EQ(Combo->Text(), "texto") << "a load sets the code, not the edit";
    ASSERT_TRUE(Abre());
    Key(VK_DOWN);
    Key(VK_RETURN);
    ASSERT_TRUE(Fechada());
    Pedidos->gravaform(Form.get());
    ASSERT_EQ(Pedidos->Erro(), 0);
    Pedidos->Fecha();
    // A fresh database on the same file proves the code reached the file, not just the buffer.
    TDararix Relendo(nullptr);
    Relendo.SetNome(Pedidos->Nome());
    Relendo.SetVariaveis(Pedidos->Variaveis());
    Relendo.FazLista();
    Relendo.Posicao = 0;
    Relendo.aLe();
    EXPECT_EQ(Relendo.lecampo("CLIENTE"), "20");
    EXPECT_EQ(Relendo.lecampo("NUM"), "1");
    EXPECT_EQ(Banco->Erro(), 0);
}

} // namespace
