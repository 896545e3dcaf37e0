// Frames: every message between two processes of the suite is one frame on a Unix stream
// socket. A frame is its length (4 bytes, little-endian, what follows), a 28-byte header and
// the arguments:
//   kind (1)  version (1)  method (2)  call number (4)  object (4)  interface (16)
// The length lies between the header's size and MaxQuadro; anything else, a version not
// ours, or arguments that do not read back whole, closes that connection.
// TEscritor writes arguments, TLeitor reads them back, refusing to read past the frame.
#pragma once

#include "platform/com/Guid.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

class TConexao;

namespace Ipc {

constexpr std::uint8_t Versao = 1;
constexpr std::size_t TamanhoCabecalho = 28;
constexpr std::uint32_t MaxQuadro = 16u << 20;

enum class TTipo : std::uint8_t {
    Chamada = 1,    // a call; a reply follows
    Resposta = 2,   // the reply to a call: its HRESULT and outputs
    Aviso = 3,      // a call without reply (callbacks)
    AddRef = 4,     // the sender holds one more reference to the receiver's object
    Release = 5,    // the sender lets go of that many references (the call number's field)
    Mensagem = 6,   // a window message for the receiver's main window
    Resultado = 7,  // a window message's result
};

struct TCabecalho {
    TTipo Tipo = TTipo::Chamada;
    std::uint16_t Metodo = 0;
    std::uint32_t Numero = 0;
    std::uint32_t Objeto = 0;
    IID Interface{};
};

// A frame that cannot be read: the connection it came on is closed.
class EQuadroInvalido : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A value that cannot be sent (a VARIANT of a type no frame carries).
class EValorNaoEnviavel : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TEscritor {
public:
    // Starts a frame with its header (the length is filled in by Quadro()).
    explicit TEscritor(const TCabecalho& C, TConexao* Conexao = nullptr);

    template <class T>
    void Put(T V) {
        static_assert(std::is_trivially_copyable_v<T>);
        const auto* P = reinterpret_cast<const std::uint8_t*>(&V);
        FBytes.insert(FBytes.end(), P, P + sizeof(T));
    }
    void PutBytes(const void* P, std::size_t N);
    void PutGuid(const TGUID& G);
    // A wide string, or null.
    void PutWStr(const char16_t* S);

    TConexao* Conexao() const { return FConexao; }
    // A value that could not be written: the call is not sent, and answers Hr.
    void Falha(std::int32_t Hr) {
        if (!FFalha)
            FFalha = Hr;
    }
    std::int32_t Falhou() const { return FFalha; }
    // The whole frame, length first.
    std::vector<std::uint8_t>& Quadro();
    std::size_t Tamanho() const { return FBytes.size(); }

private:
    std::vector<std::uint8_t> FBytes;
    TConexao* FConexao;
    std::int32_t FFalha = 0;
};

class TLeitor {
public:
    // Over a whole frame, length first; the header is read and checked at once.
    TLeitor(const std::uint8_t* P, std::size_t N, TConexao* Conexao = nullptr);
    explicit TLeitor(const std::vector<std::uint8_t>& Q, TConexao* Conexao = nullptr)
        : TLeitor(Q.data(), Q.size(), Conexao) {}

    const TCabecalho& Cabecalho() const { return FCab; }

    template <class T>
    T Get() {
        static_assert(std::is_trivially_copyable_v<T>);
        T V;
        std::memcpy(&V, Pega(sizeof(T)), sizeof(T));
        return V;
    }
    const std::uint8_t* GetBytes(std::size_t N) { return Pega(N); }
    TGUID GetGuid();
    // A wide string; false (and an empty text) for null.
    bool GetWStr(std::u16string& S);
    // A count of entries of at least MinTamanho bytes each, checked against what is left, so
    // a forged count never makes a large allocation.
    std::uint32_t GetContagem(std::size_t MinTamanho);
    // Everything was read.
    void Fim() const;

    TConexao* Conexao() const { return FConexao; }
    std::size_t Restante() const { return FN - FPos; }

private:
    const std::uint8_t* Pega(std::size_t N);
    const std::uint8_t* FP;
    std::size_t FN;
    std::size_t FPos = 0;
    TCabecalho FCab;
    TConexao* FConexao;
};

// The length a frame's first four bytes announce, checked against the limits (throws).
std::uint32_t ComprimentoAnunciado(const std::uint8_t* Quatro);

} // namespace Ipc
