// Answers asked for before the dashboard's code asked for them: the requests
// a view is known to make first are sent while its code is still loading,
// and the dashboard's own request for the same address takes the answer
// instead of asking again. Each answer is taken once; once the first view
// has been drawn, none is taken any more (the data might have changed since).

/** The request the dashboard makes for a GET, so an early answer is the same answer. */
const INIT: RequestInit = { method: 'GET', headers: { Accept: 'application/json' } };

const waiting = new Map<string, Promise<Response>>();
// every address sent early, taken or not: none is sent twice
const sent = new Set<string>();
let open = true;

/**
 * Sends a GET for `url` now and answers its answer; null when it was sent
 * early before (its answer may have been taken) or early answers are closed.
 */
export function sendEarly(url: string): Promise<Response> | null {
  if (!open || sent.has(url)) return null;
  sent.add(url);
  const answer = fetch(url, INIT);
  // a failure is met by whoever takes the answer
  answer.catch(() => undefined);
  waiting.set(url, answer);
  return answer;
}

/** The early answer for a GET of `url`, taken (it is there for one request only). */
export function takeEarly(url: string): Promise<Response> | undefined {
  const answer = waiting.get(url);
  if (answer) waiting.delete(url);
  return answer;
}

/** Stops sending and taking early answers; answers the addresses asked for and never taken. */
export function closeEarly(): string[] {
  open = false;
  const left = [...waiting.keys()];
  waiting.clear();
  return left;
}
