/*
 * A thin front for SerialImpl: every method forwards to pimpl, which owns the handle, the locks
 * and the settings. The three exception classes build their what() text once, at construction.
 */
#include "serial.h"

#include "serial_unix.h"

namespace serial {

Serial::Serial(const std::string &port, uint32_t baudrate, Timeout timeout, ByteSize bytesize, Parity parity,
    StopBits stopbits, FlowControl flowcontrol)
    : pimpl(new SerialImpl(port, baudrate, timeout, bytesize, parity, stopbits, flowcontrol))
{
    // An empty port leaves the object closed; open() can be called later, after setPort().
    if (port.empty())
        return;
    try {
        pimpl->open();
    } catch (...) {
        delete pimpl;
        throw;
    }
}

Serial::~Serial()
{
    // SerialImpl's destructor closes the port and swallows close errors, so destroying an open
    // Serial does not throw.
    delete pimpl;
}

void Serial::open()
{
    pimpl->open();
}

void Serial::close()
{
    pimpl->close();
}

bool Serial::isOpen() const
{
    return pimpl->isOpen();
}

size_t Serial::available()
{
    return pimpl->available();
}

std::string Serial::read(size_t size)
{
    return pimpl->read(size);
}

size_t Serial::write(const std::string &data)
{
    return pimpl->write(data);
}

bool Serial::waitReadable(int timeoutMs)
{
    return pimpl->waitReadable(timeoutMs);
}

void Serial::wakeUp()
{
    pimpl->wakeUp();
}

void Serial::setPort(const std::string &port)
{
    pimpl->setPort(port);
}

std::string Serial::getPort() const
{
    return pimpl->getPort();
}

void Serial::setBaudrate(uint32_t baudrate)
{
    pimpl->setBaudrate(baudrate);
}

uint32_t Serial::getBaudrate() const
{
    return pimpl->getBaudrate();
}

void Serial::setBytesize(ByteSize bytesize)
{
    pimpl->setBytesize(bytesize);
}

void Serial::setParity(Parity parity)
{
    pimpl->setParity(parity);
}

void Serial::setStopbits(StopBits stopbits)
{
    pimpl->setStopbits(stopbits);
}

void Serial::setFlowcontrol(FlowControl flowcontrol)
{
    pimpl->setFlowcontrol(flowcontrol);
}

void Serial::setTimeout(const Timeout &timeout)
{
    pimpl->setTimeout(timeout);
}

Timeout Serial::getTimeout() const
{
    return pimpl->getTimeout();
}

// For example, the description "open" yields the text "SerialException open failed.".
SerialException::SerialException(const std::string &description)
    : text("SerialException " + description + " failed.")
{ }

const char *SerialException::what() const noexcept
{
    return text.c_str();
}

// errorNumber is kept apart from the text, so callers can test for codes such as ETIMEDOUT.
IOException::IOException(const std::string &description, int errorNumber)
    : text("IO Exception: " + description)
    , errorNumber(errorNumber)
{ }

const char *IOException::what() const noexcept
{
    return text.c_str();
}

int IOException::getErrorNumber() const noexcept
{
    return errorNumber;
}

PortNotOpenedException::PortNotOpenedException(const std::string &description)
    : text("PortNotOpenedException " + description + " failed.")
{ }

const char *PortNotOpenedException::what() const noexcept
{
    return text.c_str();
}

} // namespace serial
