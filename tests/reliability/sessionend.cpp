// A desktop session manager (XSMP) reduced to what ends a session, for the tests of the memo's
// end with the desktop session. It prints "SESSION_MANAGER=<address>" for the client to be
// started with, then "registered" once a client has joined, and obeys lines on its input:
//   save   asks the client to save, as at the end of a session (SaveYourself: global and
//          local, shutdown, no interaction) and prints "saved 1" (or "saved 0") when it is done
//   die    tells the client to end, and prints "closed" when its connection is gone
// It ends by itself after 120 seconds, so that a failing test never leaves it behind.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

SmsConn client = nullptr;
IceConn clientIce = nullptr;

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

Status registerClient(SmsConn conn, SmPointer, char *previousId)
{
    std::free(previousId);
    char *id = SmsGenerateClientID(conn);
    const Status ok = SmsRegisterClientReply(conn, id);
    std::free(id);
    say("registered");
    return ok;
}

void saveYourselfDone(SmsConn, SmPointer, Bool success)
{
    say(success ? "saved 1" : "saved 0");
}

void interactRequest(SmsConn conn, SmPointer, int) { SmsInteract(conn); }
void interactDone(SmsConn, SmPointer, Bool) {}
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void phase2Request(SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); }

void closeConnection(SmsConn conn, SmPointer, int count, char **reasons)
{
    SmFreeReasons(count, reasons);
    SmsCleanUp(conn);
    client = nullptr;
}

void setProperties(SmsConn, SmPointer, int count, SmProp **properties)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(properties[i]);
    std::free(properties);
}

void deleteProperties(SmsConn, SmPointer, int count, char **names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

Status newClient(SmsConn conn, SmPointer, unsigned long *mask, SmsCallbacks *callbacks, char **)
{
    client = conn;
    std::memset(callbacks, 0, sizeof *callbacks);
    callbacks->register_client.callback = registerClient;
    callbacks->interact_request.callback = interactRequest;
    callbacks->interact_done.callback = interactDone;
    callbacks->save_yourself_request.callback = saveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = phase2Request;
    callbacks->save_yourself_done.callback = saveYourselfDone;
    callbacks->close_connection.callback = closeConnection;
    callbacks->set_properties.callback = setProperties;
    callbacks->delete_properties.callback = deleteProperties;
    callbacks->get_properties.callback = getProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
            | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask
            | SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask
            | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
            | SmsGetPropertiesProcMask;
    return 1;
}

// Only clients on this machine reach the local socket; no cookie is asked of them.
Bool acceptLocalHost(char *) { return True; }

// A client that goes away is the end of the run, not an error to exit on.
void ignoreIoError(IceConn) {}

} // namespace

int main()
{
    alarm(120);
    IceSetIOErrorHandler(ignoreIoError);
    char error[256] = "";
    if (!SmsInitialize("velmora-tests", "1.0", newClient, nullptr, acceptLocalHost,
                       sizeof error, error)) {
        std::fprintf(stderr, "sessionend: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj *listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error)) {
        std::fprintf(stderr, "sessionend: %s\n", error);
        return 1;
    }
    // Only the local socket is handed out.
    std::string address;
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], acceptLocalHost);
        char *id = IceGetListenConnectionString(listeners[i]);
        if (address.empty() && std::strncmp(id, "local/", 6) == 0)
            address = id;
        std::free(id);
    }
    if (address.empty()) {
        std::fprintf(stderr, "sessionend: no local socket to listen on\n");
        return 1;
    }
    say(("SESSION_MANAGER=" + address).c_str());

    bool accepting = true;
    for (;;) {
        std::vector<pollfd> fds{{STDIN_FILENO, POLLIN, 0}};
        if (clientIce)
            fds.push_back({IceConnectionNumber(clientIce), POLLIN, 0});
        else if (accepting)
            for (int i = 0; i < count; ++i)
                fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0)
            return 1;

        if (fds[0].revents) {
            char line[64];
            if (!std::fgets(line, sizeof line, stdin))
                return 0;
            if (!client) {
                std::fprintf(stderr, "sessionend: no client\n");
            } else if (std::strncmp(line, "save", 4) == 0) {
                SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleNone, False);
                IceFlush(clientIce);
            } else if (std::strncmp(line, "die", 3) == 0) {
                SmsDie(client);
                IceFlush(clientIce);
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            if (!clientIce) {
                IceAcceptStatus status;
                clientIce = IceAcceptConnection(listeners[i - 1], &status);
                if (!clientIce)
                    continue;
                accepting = false;
                // Finish the ICE handshake before the session protocol starts.
                while (IceConnectionStatus(clientIce) == IceConnectPending)
                    if (IceProcessMessages(clientIce, nullptr, nullptr)
                        != IceProcessMessagesSuccess)
                        break;
                if (IceConnectionStatus(clientIce) != IceConnectAccepted) {
                    IceCloseConnection(clientIce);
                    clientIce = nullptr;
                    accepting = true;
                }
                continue;
            }
            if (IceProcessMessages(clientIce, nullptr, nullptr) != IceProcessMessagesSuccess) {
                IceSetShutdownNegotiation(clientIce, False);
                IceCloseConnection(clientIce);
                clientIce = nullptr;
                client = nullptr;
                say("closed");
                return 0;
            }
        }
    }
}
