// ShapeModel: the shape list of a visual object and every operation on it that needs no
// window: records, naming, the template, serialising, the .lobjp file, hit tests over the
// list, the selection and the list operations. The canvas control TObjPropy derives from it
// and adds painting and the mouse; tests drive it directly.
#pragma once

#include "editor2d/ObjetoVetorial.h"
#include "editor2d/ShapeGeometry.h"
#include "platform/rtl/Exceptions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

class TFileStream;
class TIMem32;
class TObject;

// A shapes image or file that cannot be read: the open document stays as it was.
ZENT_DECLARE_EXCEPTION(EShapeFileError, Exception);

class ShapeModel {
public:
    using TAtitudeEvent = std::function<void(TObject* Sender, TObjetoVetorial* objeto1,
                                             void* entrada, void* saida, int& erro)>;
    using TFocouEvent = std::function<void(TObject* Sender, int Objeto)>;

    ShapeModel();
    virtual ~ShapeModel();
    ShapeModel(const ShapeModel&) = delete;
    ShapeModel& operator=(const ShapeModel&) = delete;

    // Records and file.
    int NumeroDeObjetos() const;
    TObjetoVetorial* PegaObjeto(int I); // nil without a list or outside it
    const TObjetoVetorial* PegaObjeto(int I) const;
    void LimpaObjetos();
    AnsiString NovoNome(std::string_view Stem) const;
    int AchaObjeto(std::string_view Name) const;
    void IniciaObjetoNovo(TObjetoVetorial& Objeto, bool SoNome);
    void AdicionaObjeto();
    AnsiString SerializaObjeto(int I);
    void InsereSerializado(int I, std::string_view Bytes, bool Deslocado);
    AnsiString SerializaObjetos() const;
    // The whole shapes file as GravaObjetos writes it (the image and its trailer).
    AnsiString ImagemDoArquivo() const;
    // False, with the reason in Erro, when the file could not be written; the old file stays.
    [[nodiscard]] bool GravaObjetos(std::string_view FileName, AnsiString* Erro = nullptr) const;
    void LeDados(std::span<const std::uint8_t> Image); // EShapeFileError
    void LeObjetos(std::string_view FileName);         // EShapeFileError, EFOpenError

    // Geometry over the list; each sets the handle code.
    TBox LimitesDoGrupo(int I) const;
    // LimitesDoGrupo of every group (Bloco 1 and up) at once, by its number: one pass over the
    // list instead of one per shape asked about.
    std::unordered_map<std::int32_t, TBox> LimitesDosGrupos() const;
    TBox LimitesDaSelecao() const;
    int AchaNoPonto(double y, double x);
    int AchaNoPontoAbaixo(int Start, double y, double x);

    // Selection.
    void LimpaSelecao();
    void Seleciona(int I);
    bool EstaSelecionado(int I) const;
    // Nil when there is no selection list (which differs from an empty one).
    const std::vector<std::int32_t>* Selecao() const { return FSelecao ? &*FSelecao : nullptr; }

    // List operations.
    void ApagaObjeto(int I);
    void ApagaSelecionados();
    void TrocaComProximo(int I);
    void TrocaComAnterior(int I);
    void MoveParaFim(int I);
    void MoveParaInicio(int I);
    void InsereVazio(int I);
    void UmParaFrente();
    void UmParaTras();
    void TrazParaFrente();
    void EnviaParaTras();
    void CopiaObjetos();
    void ColaObjetos();
    void InsereEspaco(double x1, double y1, double x2, double y2);
    void EliminaEspaco(double x1, double y1, double x2, double y2);
    void SelecionaRegiao(double x1, double y1, double x2, double y2);
    void SelecionaGrupo(int G);
    void PoeVisivel(std::string_view Texto);

    // Canvas state the operations read and set.
    int Focused() const { return FFocado; }
    void SetFocused(int Value) { FFocado = Value; }
    int HandleCode() const { return FCodigo; }
    void SetHandleCode(int Value) { FCodigo = Value; }
    int CurrentPage() const { return FPagina; }
    bool Editing() const { return FEditando; }
    void SetEditing(bool Value) { FEditando = Value; }
    double ScrollX() const { return FOffX; }
    double ScrollY() const { return FOffY; }
    TObjetoVetorial& Template() { return FModelo; }
    const AnsiString& CopyBuffer() const { return FBufferDeCopia; }

    int Largura = 640;
    int Altura = 480;
    int GradeX = 10;
    int GradeY = 10;

    TAtitudeEvent OnAtitudeDoObjetoVetorial;
    TFocouEvent OnFocou;

protected:
    // The canvas repaints; the model alone has nothing to paint.
    virtual void ReDesenha() {}
    // The Sender of the events: the canvas control.
    virtual TObject* EventSender() { return nullptr; }

    // The focused shape at the last press; LimpaSelecao forgets it.
    int PreviousFocus() const { return FFocoAnterior; }
    void SetPreviousFocus(int Value) { FFocoAnterior = Value; }

    void SetScroll(double X, double Y) {
        FOffX = X;
        FOffY = Y;
    }

private:
    void CriaLista();
    static std::unique_ptr<TIMem32> NovaLista();
    // Reading a shapes image: a walk over its shapes as its bytes come in, then the
    // document built from it once every check has passed.
    struct TPercurso;
    static void Avanca(TPercurso& Walk, std::span<const std::uint8_t> Image, bool Last);
    void Constroi(std::span<const std::uint8_t> Image, const TPercurso& Walk);
    // Fills the list from the walked image, over the open document's records.
    void ConstroiObjetos(std::span<const std::uint8_t> Image, const TPercurso& Walk);
    // A document read from File (Size bytes, its header next) a piece at a time into a list of
    // its own, each piece's shapes made while it is in the cache; the open document goes only
    // once the whole file has been read. False, with the open document as it was, when the
    // records are not of the full size or the blocks of both documents do not fit at once.
    bool LeObjetosNovos(TFileStream& File, std::size_t Size);
    static void LiberaBlocosDaLista(const TIMem32& Lista);
    std::size_t BlocosDoDocumento() const; // the blocks the shapes hold
    void RemoveRecord(int I);   // frees its blocks; links untouched
    void OpenEmptyRecord(int I); // a zero record at I; links untouched
    // Renumbers every connector link through Map (old index -> new index or -1).
    void RemapLinks(const std::function<int(int)>& Map);
    void DeleteWhole(int I);
    void MoveMarked(bool ParaFrente);
    void Espaco(double x1, double y1, double x2, double y2, int Sinal);
    bool Hit(int I, double y, double x);
    void FireAtitude(TObjetoVetorial* Objeto);
    void FireFocou(int Objeto);

    // NovoNome's largest number per stem, kept while no text has changed and the list has as
    // many records as when it was worked out; AdicionaObjeto brings it up to date with the
    // one shape it adds, so adding shapes one by one costs the same at any length.
    struct TNumerosDosNomes;
    bool NumerosValidos() const;
    void PreparaNumeros() const;
    void AtualizaNumeros(int Novo);
    mutable std::unique_ptr<TNumerosDosNomes> FNumeros;

    std::unique_ptr<TIMem32> FLista; // 211-byte records, growth 5, zeroed when it grows
    std::optional<std::vector<std::int32_t>> FSelecao;
    TObjetoVetorial FModelo;
    AnsiString FBufferDeCopia;
    int FFocado = -1;
    int FFocoAnterior = -1;
    int FCodigo = 0;
    int FPagina = 0;
    bool FEditando = true;
    double FOffX = 0;
    double FOffY = 0;
};
