// Starting and stopping the server's Windows service "RKWeb".
//
// Result convention: 0 for success, 1 for failure (failing manager calls are
// printed with their label through PrintSystemError).
#pragma once

#include <functional>

// Starts "RKWeb" and waits while it is start-pending, reading its status
// again after each pause (StartWaitMs of the last wait hint), with no limit
// on the number of reads. 0 once it runs; 1 when it could not be started or
// left the pending state other than running.
int StartSendralService();

// Sends "RKWeb" the stop control without waiting; 0 also when the service
// does not exist. 1 only when the manager cannot be opened.
int StopSendralService();

// The pause before reading a start-pending service's status again: a tenth
// of its wait hint, at least 1000 and at most 10000 milliseconds.
unsigned long StartWaitMs(unsigned long waitHintMs);

// The pause between status reads while a service stops or goes away: a
// tenth of its wait hint, at least 250 and at most 10000 milliseconds.
unsigned long StopWaitMs(unsigned long waitHintMs);
// How long a stop or a pending deletion is waited for in all: the service's
// wait hint, at least 5000 and at most 60000 milliseconds.
unsigned long StopWaitLimitMs(unsigned long waitHintMs);
// Pauses between two status reads of any service wait.
void ServiceWaitSleep(unsigned long milliseconds);

// Replaces the pause between status reads of every service wait (tests use
// this so that they never sleep for real seconds); an empty function restores
// the real sleep.
using StartWaitSleep = std::function<void(unsigned long milliseconds)>;
void SetStartWaitSleep(StartWaitSleep sleep);
