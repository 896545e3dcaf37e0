// Number conversions of the script callbacks.
#include "editor2d/exports/ScriptNumbers_p.h"

#include "foundation/beth.h"

#include <cmath>
#include <limits>

namespace ScriptNumbers {

std::int32_t RoundToInt32(double Valor) {
    const double R = std::nearbyint(Valor);
    if (!(R >= std::numeric_limits<std::int32_t>::min() &&
          R <= std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(R);
}

double TextoParaNumero(const AnsiString& Texto) {
    return ::TextoParaNumero(Texto);
}

} // namespace ScriptNumbers
