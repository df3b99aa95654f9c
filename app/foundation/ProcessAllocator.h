#pragma once

// How the process's memory allocator hands memory back, set once by the host before any thread starts.
class ProcessAllocator {
public:
    // Decoded video frames and the web engine's page buffers are blocks of megabytes, allocated and freed
    // on many threads. With glibc's defaults each thread gets an arena of its own, and the mmap threshold
    // rises to the size of the first large block freed, so later frames come from arenas that never
    // shrink: a player that switches videos or pages all day grows by megabytes per switch (measured by
    // bench/video and bench/web). Two arenas and a fixed 1 MiB threshold give such blocks back to the
    // system when they are freed. Does nothing on other C libraries.
    static void tuneForLongPlayback();
};
