// operator new and delete of the shipped DLLs: the C library's malloc and free, nothing
// more. The C++ library's own operator new throws std::bad_alloc, and with it comes the
// exception runtime, which takes a heap block, a mutex and a TLS index when the DLL loads
// and never gives them back (see cmake/PolarDeliverable.cmake). Nothing here throws: a
// failed allocation gives null, and with -fcheck-new a new-expression then constructs
// nothing.
#include <cstdlib>
#include <new>

void* operator new(std::size_t inSize)
{
    return std::malloc(inSize ? inSize : 1);
}

void* operator new[](std::size_t inSize)
{
    return std::malloc(inSize ? inSize : 1);
}

void* operator new(std::size_t inSize, const std::nothrow_t&) noexcept
{
    return std::malloc(inSize ? inSize : 1);
}

void* operator new[](std::size_t inSize, const std::nothrow_t&) noexcept
{
    return std::malloc(inSize ? inSize : 1);
}

void operator delete(void* inPtr) noexcept
{
    std::free(inPtr);
}

void operator delete[](void* inPtr) noexcept
{
    std::free(inPtr);
}

void operator delete(void* inPtr, std::size_t) noexcept
{
    std::free(inPtr);
}

void operator delete[](void* inPtr, std::size_t) noexcept
{
    std::free(inPtr);
}

void operator delete(void* inPtr, const std::nothrow_t&) noexcept
{
    std::free(inPtr);
}

void operator delete[](void* inPtr, const std::nothrow_t&) noexcept
{
    std::free(inPtr);
}
