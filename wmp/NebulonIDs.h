// The identities of the Media Player plug-in: its COM class, its type library and its
// dual interface. Chosen once and never to change: installed players and registries
// remember them. Plain text so that both the IDL (widl) and C++ can include it; C++
// code uses the GUID constants widl generates from the IDL.
#pragma once

#define NEBULON_WMP_CLSID 6B79AE43-8BE5-4CA5-8DA7-64787EF97034
#define NEBULON_WMP_LIBID 106C4398-1D7B-4546-B72F-3B8C6CFCCC03
#define NEBULON_WMP_IID   33A5E73E-6D4C-4583-953F-4B1B5F679A5B
