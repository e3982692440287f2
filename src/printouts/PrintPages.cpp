/*
 * Copies the client-list page's search terms into a client search: Reset comes first, then one
 * setter per term. Also defines TPrintPages's virtual destructor.
 */
#include "printouts/PrintPages.h"

#include "records/Clients.h"

void ApplyClientSearchTerms(const TClientSearchTerms& terms, TClients& search) {
  search.Reset();
  search.SetShowDeleted(terms.showDeleted);
  search.SetName(terms.name);
  search.SetPhone(terms.phone);
  search.SetEmail(terms.email);
  search.SetAddress(terms.address);
  search.SetIdentityNumber(terms.identityNumber);
  search.SetOccupation(terms.occupation);
  search.SetVisitReason(terms.visitReason);
  search.SetVisitBegin(terms.visitBegin);
  search.SetVisitEnd(terms.visitEnd);
}

TPrintPages::~TPrintPages() = default;
