// The shape records' points and text blocks in rtl's block table: the few calls the editor
// makes, in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct TBlockCopy;

namespace Blocos {

// Makes the process's table now, so that it outlives whatever is made after this call.
void GaranteTabela();
std::uint32_t Aloca(std::size_t Size); // zeroed
// The handle of the resized block (the same one unless the table must move it).
std::uint32_t Redimensiona(std::uint32_t Handle, std::size_t Size);
void Libera(std::uint32_t Handle); // nothing for 0
// A whole document's blocks at once: Libera of each handle.
void LiberaVarios(std::span<const std::uint32_t> Handles);
// Each of Handles gives way to a copy of the same entry of Copias, reusing its block's room
// when the new bytes fill it as the old did (TBlockTable::RenewCopies).
void RenovaCopias(std::span<std::uint32_t> Handles, std::span<const TBlockCopy> Copias);
// Shapes whose blocks are made or freed in one call: their handles and sources fit in the
// first-level cache.
inline constexpr std::size_t ObjetosPorLote = 256;
// How many more blocks there is room for.
std::size_t Espaco();
// Valid until the block is resized or freed; empty for 0.
std::span<std::uint8_t> Conteudo(std::uint32_t Handle);

} // namespace Blocos
