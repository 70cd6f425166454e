/* SPDX-FileCopyrightText: the vlancfg authors */
/* SPDX-License-Identifier: MIT */
/* The start and end files GCC links around every program and shared object of the router
 * targets (crtbegin.o, crtbeginS.o, crtend.o, crtendS.o). Their C libraries run .init_array and
 * .fini_array themselves, so all that is left is __dso_handle, by which __cxa_atexit and
 * __cxa_finalize tell one shared object's exit handlers from another's. */
#if defined(CRT_BEGIN) && defined(CRT_SHARED)
void *__dso_handle __attribute__((visibility("hidden"))) = &__dso_handle;
#elif defined(CRT_BEGIN)
void *__dso_handle __attribute__((visibility("hidden"))) = 0;
#else
typedef int crt_end_has_nothing;
#endif
