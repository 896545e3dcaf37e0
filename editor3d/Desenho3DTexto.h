// The texts of the scene drawing: the "|" fields of an element's name, the file of a
// sub-object's state, the contrast colour of text on an element, and the runtime tag values.
#pragma once

#include "platform/rtl/AnsiString.h"

#include <string_view>

// Field N (from 1) of Text split at "|"; empty when Text has fewer fields or N < 1.
AnsiString CampoDoTexto(int N, std::string_view Text);
// CampoDoTexto, or Padrao when that is empty.
AnsiString CampoOuPadrao(int N, std::string_view Text, std::string_view Padrao);
// Name with the extension ".lobj3d"; with Estados non-zero the trailing digits of the name
// (without its extension) become N, so "bomba0" in state 1 is "bomba1.lobj3d".
AnsiString ArquivoDoEstado(std::string_view Nome, int N, int Estados);
// A channel 0..255 pushed 17 away from the middle (clamped), 128 unchanged.
int CorContraste(int V);
// Pasta + Nome for a name taken from a scene (a texture, a sub-object file), or empty when
// the name would reach outside Pasta: an absolute name, a drive, a ".." component, or a name
// no file can have. Subfolders of Pasta are allowed.
AnsiString CaminhoNaPasta(std::string_view Pasta, std::string_view Nome);
// The current value of a supervision tag; this system has no runtime, so always empty.
AnsiString ValorDaTag(std::string_view Tag);
