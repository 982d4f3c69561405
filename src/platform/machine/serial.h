// The serial communications kit: ports 0..3 (COM1..COM4) with receive and
// transmit buffers, line settings, byte and string I/O with time-outs in BIOS
// ticks, and the modem-status lines. Each port is bound at launch to an
// endpoint (a terminal device, a pseudo-terminal or a simulated device).
#pragma once

namespace pc {

int InitializePort(int port, int subport, int base, int irq, int cardType, int cardSeg, int rxSize,
                   int txSize, int flag);
int SetPortCharacteristics(int port, int baud, int parity, int length, int stop, int protocol);
int SetBaud(int port, int baud);
int UnInitializePort(int port);
int SetTimeout(int port, int ticks);
int CdrvSetTimerResolution(int port, int resolution);
int BytesInReceiveBuffer(int port);
int FlushReceiveBuffer(int port);
int GetByte(int port);
int GetString(int port, int n, char* buf);
int IsDsr(int port);
int PutByte(int port, int byte);
int PutString(int port, const char* s);
int BytesInTransmitBuffer(int port);
int FlushTransmitBuffer(int port);

// False where the port's line carries nothing the program sends (a GPS
// receiver reached through gpsd): a screen that would send says so instead.
bool portCanSend(int port);

// Kit codes.
constexpr int kBaudRates[12] = {110,  150,  300,   600,   1200,  2400,
                                4800, 9600, 19200, 38400, 57600, 115200};
enum Parity { PARITY_NONE = 0, PARITY_ODD = 1, PARITY_EVEN = 2, PARITY_MARK = 3, PARITY_SPACE = 4 };

}  // namespace pc
