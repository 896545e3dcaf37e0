// ocomnt: the serial routines of the MODBUS master. Every routine reports through a status
// shared by all of them: 0 success, 1 the operation failed, 2 a system call failed, 3 an
// exception was raised. The read and write time-outs are applied at the first exchange
// after an open or a close (the time-out flag), and whenever a caller asks for others (the
// masters that share a port may use different ones). Any thread may call them; one port is
// used by one thread at a time (the line's lock, LinhaSerial.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The device that "COM<N>" opens: the one the settings gave for N (DefineDispositivoCom),
// else the layer's mapping ($ZENT_COM<N>, else /dev/ttyS<N-1>).
std::string DispositivoCom(int N);
// An empty path drops the setting for N.
void DefineDispositivoCom(int N, const std::string& Caminho);

// Opens "COM<N>" for reading and writing, for this program alone. The handle, or -1 with
// status 1 when the system refuses (a port number below 1 names no port: refused too).
int ComAbre(int N, int& Status);
// The same for a device by its path; EmUso tells a refusal because another program (or
// another open of this one) holds the device.
int ComAbreDispositivo(const std::string& Caminho, int& Status, bool& EmUso);
// Applies a line settings text ("19200,E,8,1"); status 0 when set, else 1.
void ComConfigura(int Handle, const std::string& Configuracao, int& Status);
// A negative handle does nothing; status 0, or 1 on failure.
void ComFecha(int Handle, int& Status);
// Writes Bytes in one call; fewer bytes written: status 1; the call fails: 2.
void ComEscreve(int Handle, int ConstanteTotal, int Intervalo, int& Status, const std::string& Bytes);
// One read of up to Count bytes: what arrived before the time-outs (maybe nothing), status 0;
// the call fails: no bytes, status 2.
void ComLe(int Handle, int Count, int ConstanteTotal, std::string& Bytes, int& Status, int Intervalo);
// What waits to be read, at once (nothing is waited for), maybe nothing; the call fails: the
// bytes read before it, status 2.
void ComLeEsperando(int Handle, std::string& Bytes, int& Status);
// Drops what comes until the line has been quiet for Silencio since Desde: status 0 once
// quiet, 1 when bytes still came at Limite, 2 when the call failed (the device is gone).
void ComEsperaSilencio(int Handle, std::chrono::steady_clock::time_point Desde, std::chrono::microseconds Silencio,
                       std::chrono::steady_clock::time_point Limite, int& Status);
// Purges with PURGE_* flags, or flushes the output when Flags is 0.
void ComLimpa(int Handle, std::uint32_t Flags);

// True while the time-outs are not yet applied to the open port.
bool ComTimeOutPendente();
