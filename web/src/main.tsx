// first, so that the first view's requests leave before the rest is evaluated
import { firstRequestsOut } from './early/start';
import { render } from 'preact';
import { App } from './app';
import { loadCharts } from './components/Chart';
import { routeFor } from './routes';
import { loadPerspectives, loadSettings } from './store';
import { drawsCharts, loadView } from './views';
import { keepPageForOutages } from './lib/offline';
import './style.css';

// Everything the first view waits for is asked for at once, before anything
// is drawn: its code, the settings and perspectives its own requests depend
// on and, once those requests are out, the charting library when it draws.
const first = routeFor(location.pathname);
if (first) loadView(first.path);
if (first && drawsCharts(first.path)) void firstRequestsOut.then(() => loadCharts()).catch(() => undefined);
void loadSettings();
void loadPerspectives();

render(<App />, document.getElementById('app')!);
keepPageForOutages();
