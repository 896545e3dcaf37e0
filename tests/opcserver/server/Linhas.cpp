// The scenarios' item table, shared by the tests and the server program they start.
#include "tests/opcserver/server/ClienteOPC.h"

const TLinhaTeste LinhasTeste[7] = {
    {"TEMP", "5 - Double", "21.5"}, {"NIVEL", "2 - Integer", "7"}, {"MSG", "8 - String", "alô"},
    {"TEMP", "3 - Long", "99"},     {"LIGA", "B - Boolean", "True"}, {"VAZIO", "", ""},
    {"FORA", "5 - Double", "1"},
};
