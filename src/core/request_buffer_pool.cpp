// The pool of request buffers.
#include "core/request_buffer_pool.h"

REQUEST_BUFFER_POOL::~REQUEST_BUFFER_POOL()
{
    // Freeing the array releases only its pointer slots, not the buffers.
    for (REQUEST_BUFFER* buffer : buffers)
        delete buffer;
    buffers.Free();
}

REQUEST_BUFFER_POOL& REQUEST_BUFFER_POOL::Get()
{
    static REQUEST_BUFFER_POOL pool;
    return pool;
}

REQUEST_BUFFER* REQUEST_BUFFER_POOL::Take()
{
    CS_GUARD guard(cs);
    if (buffers.count == 0)
        *buffers.Push() = new REQUEST_BUFFER(kRequestBufferReserve);
    REQUEST_BUFFER* taken = buffers[0];
    // From {A, B, C}, A is taken and {C, B} stays; a lone entry is copied onto itself.
    buffers[0] = buffers[buffers.count - 1];
    --buffers.count;
    return taken;
}

void REQUEST_BUFFER_POOL::Give(REQUEST_BUFFER* buffer)
{
    // A null stored here would later come out of Take.
    if (!buffer)
        return;
    CS_GUARD guard(cs);
    *buffers.Push() = buffer;
}
