// What a keyword of a category matches, as the server's rules read it: the
// word is a pattern fragment searched case-sensitively in the application
// name followed directly by the window title, in either Unicode form.

/** A matcher for `word`; a fragment that is no valid pattern is taken as plain text. */
export function keywordMatcher(word: string): (app: string | null, title: string | null) => boolean {
  const forms = [...new Set([word.normalize('NFC'), word.normalize('NFD')])];
  let test: (text: string) => boolean;
  try {
    const re = new RegExp(forms.join('|'), 'u');
    test = (text) => re.test(text);
  } catch {
    test = (text) => forms.some((f) => text.includes(f));
  }
  return (app, title) => test(`${app ?? ''}${title ?? ''}`);
}
