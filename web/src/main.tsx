import { render } from 'preact';
import { App } from './app';
import { routeFor } from './routes';
import { loadPerspectives, loadSettings } from './store';
import { loadView } from './views';
import { keepPageForOutages } from './lib/offline';
import './style.css';

// Everything the first view waits for is asked for at once, before anything
// is drawn: its code (with the charting library when it draws) and the
// settings and perspectives its own requests depend on.
const first = routeFor(location.pathname);
if (first) loadView(first.path);
void loadSettings();
void loadPerspectives();

render(<App />, document.getElementById('app')!);
keepPageForOutages();
