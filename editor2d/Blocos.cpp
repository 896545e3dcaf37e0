// The shape records' blocks in rtl's block table.
#include "editor2d/Blocos_p.h"

#include "platform/rtl/BlockTable.h"

namespace Blocos {

void GaranteTabela() {
    TBlockTable::Instance();
}

// Blocks come back zeroed.
std::uint32_t Aloca(std::size_t Size) {
    return TBlockTable::Instance().Allocate(Size);
}

std::uint32_t Redimensiona(std::uint32_t Handle, std::size_t Size) {
    return TBlockTable::Instance().Resize(Handle, Size);
}

void Libera(std::uint32_t Handle) {
    TBlockTable::Instance().Free(Handle);
}

void LiberaVarios(std::span<const std::uint32_t> Handles) {
    TBlockTable::Instance().FreeMany(Handles);
}

void RenovaCopias(std::span<std::uint32_t> Handles, std::span<const TBlockCopy> Copias) {
    TBlockTable::Instance().RenewCopies(Handles, Copias);
}

std::size_t Espaco() {
    return TBlockTable::Instance().Room();
}

std::span<std::uint8_t> Conteudo(std::uint32_t Handle) {
    // Handle 0 gives an empty span without touching the table. Any other handle gives its address
    // and size from the table.
    if (Handle == 0)
        return {};
    const TBlockTable& Table = TBlockTable::Instance();
    return {static_cast<std::uint8_t*>(Table.Resolve(Handle)), Table.SizeOf(Handle)};
}

} // namespace Blocos
